#pragma once
// The version resource of an executable file (by default the running
// program's): its ten standard strings, its four-part file version and four
// of its file flags.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

inline constexpr const char* SValueNotAvailable = "Value Not Available";

struct TVersion {
  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Release = 0;
  std::int32_t Build = 0;

  friend bool operator==(const TVersion&, const TVersion&) = default;
};

TVersion MakeVersion(std::int32_t Major, std::int32_t Minor, std::int32_t Release, std::int32_t Build);

class TFileVersionInfo {
 public:
  // Reads the running program's own version resource at once.
  TFileVersionInfo();
  virtual ~TFileVersionInfo() = default;
  TFileVersionInfo(const TFileVersionInfo&) = delete;
  TFileVersionInfo& operator=(const TFileVersionInfo&) = delete;

  const std::string& FilePath() const { return FFilePath; }
  // Re-reads only when the text differs from the present one.
  virtual void SetFilePath(const std::string& Value);

  // (Re)reads everything from the file FilePath names (the running program's
  // own executable when FilePath is empty).
  void ReadVersionInfo();
  // Any string key of the file's first translation, read afresh; "Value Not
  // Available" when the file has no resource or the resource no such key.
  std::string GetCustomKeyValue(const std::string& Key);

  bool VersionInfoAvailable() const { return FVersionInfoAvailable; }

  std::string CompanyName() const { return GetVersionString(0); }
  std::string FileDescription() const { return GetVersionString(1); }
  std::string FileVersion() const { return GetVersionString(2); }
  std::string InternalName() const { return GetVersionString(3); }
  std::string Copyright() const { return GetVersionString(4); }
  std::string Trademarks() const { return GetVersionString(5); }
  std::string OriginalFilename() const { return GetVersionString(6); }
  std::string ProductName() const { return GetVersionString(7); }
  std::string ProductVersion() const { return GetVersionString(8); }
  std::string Comments() const { return GetVersionString(9); }

  std::uint16_t MajorVersion() const { return GetVersionNumber(1); }
  std::uint16_t MinorVersion() const { return GetVersionNumber(2); }
  std::uint16_t Release() const { return GetVersionNumber(3); }
  std::uint16_t Build() const { return GetVersionNumber(4); }

  bool DebugBuild() const { return GetModuleAttribute(1); }
  bool PreRelease() const { return GetModuleAttribute(2); }
  bool PrivateBuild() const { return GetModuleAttribute(3); }
  bool SpecialBuild() const { return GetModuleAttribute(4); }

  TVersion AsVersion() const;
  // Last write of the running program's executable (whatever FilePath names)
  // in local time: days since 30 December 1899 with the time of day as the
  // fraction, to the even second below; 0 when the date cannot be read.
  double FileDateTime() const;

 private:
  std::string GetVersionString(int Index) const;
  std::uint16_t GetVersionNumber(int Index) const;
  bool GetModuleAttribute(int Index) const;
  void FillDefaultFilePath();

  std::string FFilePath;
  std::vector<std::string> FVersionInfo;
  bool FVersionInfoAvailable = false;
  std::array<std::uint16_t, 4> FVersionNumbers{};
  std::array<bool, 4> FModuleAttributes{};
};

}  // namespace qv
