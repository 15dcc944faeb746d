#pragma once
// INI files: the abstract `TCustomIniFile`, the in-memory `TMemIniFile` (read
// whole at creation) and the file-backed `TIniFile` (every call goes to the
// file). Section and key names compare without regard to case.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TIniText;

// The largest INI file read at all. The program's own files are a few
// kilobytes; a file of many megabytes is something else, or damage, and is
// neither read into memory nor replaced.
inline constexpr std::size_t MaxIniFileSize = std::size_t{4} << 20;

// Why the INI file at FileName cannot be read, in one line for the user: it is
// a folder, a folder on its path is a file, it is larger than MaxIniFileSize,
// or the system refused it. Empty when it can be read or nothing is there
// (a missing file reads as empty).
std::string IniFileReadProblem(const std::string& FileName);

class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string FileName);
  virtual ~TCustomIniFile();
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const noexcept { return FFileName; }

  virtual std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  // Decimal, or hexadecimal after "0x", "0X" or "$"; Default for anything else.
  virtual int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // The key names of the section in file order, each once; empty when absent.
  virtual void ReadSection(const std::string& Section, std::vector<std::string>& Strings) = 0;
  // The section names in file order, each once.
  virtual void ReadSections(std::vector<std::string>& Strings) = 0;
  // True when the section holds at least one key.
  virtual bool SectionExists(const std::string& Section);
  virtual bool ValueExists(const std::string& Section, const std::string& Ident);
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;

 private:
  std::string FFileName;
};

// Reads the whole file once, when created; a missing or unreadable file is
// empty. Writes change only the memory until `UpdateFile`, which never replaces
// a file that existed but could not be read (IniFileReadProblem).
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const std::string& FileName);
  ~TMemIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, std::vector<std::string>& Strings) override;
  void ReadSections(std::vector<std::string>& Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;

  // Replaces the file with the contents held in memory; raises
  // `EIniFileException` when that fails, or when the file could not be read at
  // creation, leaving the file as it was.
  void UpdateFile();
  // Why the file could not be read at creation ("Unable to read ...: it is a
  // folder"); empty when it was read or is missing.
  const std::string& ReadProblem() const { return FReadProblem; }

 private:
  std::unique_ptr<TIniText> FText;
  std::string FReadProblem;
};

// Reads the file on every read, so changes made by others are seen. Every write
// replaces the whole file at once: a failed or interrupted write leaves the old
// file as it was and raises `EIniFileException`. The file is created by the
// first write; its folder must already exist.
class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const std::string& FileName);
  ~TIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, std::vector<std::string>& Strings) override;
  void ReadSections(std::vector<std::string>& Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;

 private:
  TIniText Load() const;
  template <typename Change>
  void Update(Change&& Apply);
};

}  // namespace qv
