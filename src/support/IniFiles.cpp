#include "support/IniFiles.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/TargetOS.h"
#include "support/IniText.h"
#include "support/SysUtils.h"
#include "support/gfPaths.h"

namespace qv {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional sign, then decimal digits or hexadecimal ones after "$", "0x" or
// "0X". Hexadecimal digits without a minus are a 32-bit pattern, so the
// eight-digit form of a negative value reads back as that value; every other
// text must fit a signed 32-bit integer.
bool ParseIniInteger(std::string_view Text, int& Result) {
  const bool Negative = Text.starts_with('-');
  if (Negative || Text.starts_with('+')) Text.remove_prefix(1);
  bool Hex = false;
  if (Text.starts_with('$')) {
    Text.remove_prefix(1);
    Hex = true;
  } else if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Text.remove_prefix(2);
    Hex = true;
  }
  if (Text.empty()) return false;
  const unsigned Base = Hex ? 16 : 10;
  const std::uint64_t Limit = Negative ? 0x80000000u : (Hex ? 0xFFFFFFFFu : 0x7FFFFFFFu);
  std::uint64_t Value = 0;
  for (const char c : Text) {
    const int Digit = HexDigit(c);
    if (Digit < 0 || static_cast<unsigned>(Digit) >= Base) return false;
    Value = Value * Base + static_cast<unsigned>(Digit);
    if (Value > Limit) return false;
  }
  Result = Negative ? static_cast<int>(-static_cast<std::int64_t>(Value))
                    : static_cast<int>(static_cast<std::uint32_t>(Value));
  return true;
}

[[noreturn]] void RaiseWriteError(const std::string& FileName) {
  throw EIniFileException(Format(SIniFileWriteError, FileName));
}

}  // namespace

// --- TCustomIniFile ----------------------------------------------------------

TCustomIniFile::TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  int Result;
  return ParseIniInteger(ReadString(Section, Ident, ""), Result) ? Result : Default;
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
  std::vector<std::string> Keys;
  ReadSection(Section, Keys);
  return !Keys.empty();
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  std::vector<std::string> Keys;
  ReadSection(Section, Keys);
  for (const std::string& Key : Keys) {
    if (SameIniName(Key, Ident)) return true;
  }
  return false;
}

namespace {

// The first folder on the path to FileName that is a file instead, or empty.
std::string FileInThePath(const std::string& FileName) {
  platform::IFileSystem& Files = platform::FileSystem();
  std::string Folder = ExtractFilePath(FileName);
  // Up to the first folder that exists; a drive ("C:") ends the walk too.
  while (Folder.size() > 1 && (Folder.back() == PathDelim || Folder.back() == '/')) {
    Folder.pop_back();
    if (Files.IsDirectory(Folder)) break;
    if (Files.FileExists(Folder)) return Folder;
    Folder = ExtractFilePath(Folder);
  }
  return {};
}

// The file's bytes; a missing file reads as empty. False, with the reason in
// Problem, when something is there that cannot be read: its contents are
// unknown, and writing back what was read instead would lose them.
bool ReadIniBytes(const std::string& FileName, std::string& Bytes, std::string& Problem) {
  platform::IFileSystem& Files = platform::FileSystem();
  const std::uint32_t Error = Files.ReadFile(FileName, Bytes, MaxIniFileSize);
  if (Error == 0) return true;
  Bytes.clear();
  std::string Reason;
  if (Error == platform::FileTooLargeError) {
    Reason = "it is larger than " + std::to_string(MaxIniFileSize >> 20) + " MB, too large for a settings file";
  } else if (Files.IsDirectory(FileName)) {
    Reason = "it is a folder";
  } else if (Files.FileExists(FileName)) {
    Reason = platform::ReadFileErrorText(Error);
  } else if (const std::string File = FileInThePath(FileName); !File.empty()) {
    Reason = File + " is a file, not a folder";
  } else {
    return true;
  }
  Problem = Format(SIniFileReadError, FileName, Reason);
  return false;
}

bool ReadIniBytes(const std::string& FileName, std::string& Bytes) {
  std::string Problem;
  return ReadIniBytes(FileName, Bytes, Problem);
}

}  // namespace

std::string IniFileReadProblem(const std::string& FileName) {
  std::string Bytes;
  std::string Problem;
  ReadIniBytes(FileName, Bytes, Problem);
  return Problem;
}

// --- TMemIniFile -------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string& FileName) : TCustomIniFile(FileName) {
  std::string Bytes;
  ReadIniBytes(FileName, Bytes, FReadProblem);
  FText = std::make_unique<TIniText>(TIniText::Parse(Bytes));
}

TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const std::string* Value = FText->Find(Section, Ident);
  return Value ? *Value : Default;
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  FText->SetValue(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) {
  Strings = FText->KeyNames(Section);
}

void TMemIniFile::ReadSections(std::vector<std::string>& Strings) { Strings = FText->SectionNames(); }

void TMemIniFile::EraseSection(const std::string& Section) { FText->EraseSection(Section); }

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) { FText->DeleteKey(Section, Ident); }

void TMemIniFile::UpdateFile() {
  if (!FReadProblem.empty()) RaiseWriteError(FileName());
  if (platform::FileSystem().WriteFileAtomic(FileName(), FText->Serialize()) != 0) RaiseWriteError(FileName());
}

// --- TIniFile ----------------------------------------------------------------

TIniFile::TIniFile(const std::string& FileName) : TCustomIniFile(FileName) {}

TIniFile::~TIniFile() = default;

// A missing or unreadable file reads as empty, so every read gives its default.
TIniText TIniFile::Load() const {
  std::string Bytes;
  ReadIniBytes(FileName(), Bytes);
  return TIniText::Parse(Bytes);
}

// Loads, changes and writes back the whole file; a file that exists but cannot
// be read is never replaced.
template <typename Change>
void TIniFile::Update(Change&& Apply) {
  std::string Bytes;
  if (!ReadIniBytes(FileName(), Bytes)) RaiseWriteError(FileName());
  TIniText Text = TIniText::Parse(Bytes);
  if (!Apply(Text)) return;
  if (platform::FileSystem().WriteFileAtomic(FileName(), Text.Serialize()) != 0) RaiseWriteError(FileName());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const TIniText Text = Load();
  const std::string* Value = Text.Find(Section, Ident);
  return Value ? *Value : Default;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  Update([&](TIniText& Text) { return Text.SetValue(Section, Ident, Value); });
}

void TIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) {
  Strings = Load().KeyNames(Section);
}

void TIniFile::ReadSections(std::vector<std::string>& Strings) { Strings = Load().SectionNames(); }

void TIniFile::EraseSection(const std::string& Section) {
  Update([&](TIniText& Text) { return Text.EraseSection(Section); });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  Update([&](TIniText& Text) { return Text.DeleteKey(Section, Ident); });
}

}  // namespace qv
