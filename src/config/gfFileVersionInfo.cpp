#include "config/gfFileVersionInfo.h"

#include <chrono>
#include <memory>

#include "platform/System.h"
#include "platform/VersionResource.h"
#include "support/SysUtils.h"

namespace qv {

namespace {

// The standard keys in the order of the value list; Copyright and Trademarks
// read the "Legal" keys.
constexpr std::array<const char*, 10> VersionKeys = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

// "StringFileInfo\" + language and code page of the first translation + "\".
// Without a translation table the digits are missing, so no string is found.
std::string StringFileInfoPrefix(platform::IVersionBlock& Block) {
  std::string Digits;
  std::vector<std::uint32_t> Translations;
  if (Block.QueryTranslations(Translations) && !Translations.empty()) {
    Digits = Format("%.4X%.4X", static_cast<unsigned>(Translations[0] & 0xFFFFu),
                    static_cast<unsigned>(Translations[0] >> 16));
  }
  return "StringFileInfo\\" + Digits + "\\";
}

// Days since 30 December 1899 with the time of day as the fraction; before
// that day the fraction still counts forward from midnight, as the format wants.
double EncodeDateTime(const platform::TLocalTime& Time) {
  using namespace std::chrono;
  const sys_days Date{year{Time.Year} / month{static_cast<unsigned>(Time.Month)} /
                      day{static_cast<unsigned>(Time.Day)}};
  const sys_days Epoch{year{1899} / December / day{30}};
  const double Days = static_cast<double>((Date - Epoch).count());
  const double Fraction = (Time.Hour * 3600 + Time.Minute * 60 + Time.Second) / 86400.0;
  return Days < 0 ? Days - Fraction : Days + Fraction;
}

}  // namespace

TVersion MakeVersion(std::int32_t Major, std::int32_t Minor, std::int32_t Release, std::int32_t Build) {
  return TVersion{Major, Minor, Release, Build};
}

TFileVersionInfo::TFileVersionInfo() { ReadVersionInfo(); }

void TFileVersionInfo::SetFilePath(const std::string& Value) {
  if (Value == FFilePath) return;
  FFilePath = Value;
  ReadVersionInfo();
}

void TFileVersionInfo::FillDefaultFilePath() {
  if (FFilePath.empty()) FFilePath = platform::System().ExecutablePath();
}

void TFileVersionInfo::ReadVersionInfo() {
  FillDefaultFilePath();
  // Built aside and stored at the end, so a failure midway leaves the old values.
  std::vector<std::string> Values(VersionKeys.size());
  std::array<std::uint16_t, 4> Numbers{};
  std::array<bool, 4> Attributes{};
  const std::unique_ptr<platform::IVersionBlock> Block = platform::VersionResources().Load(FFilePath);
  FVersionInfoAvailable = Block != nullptr;
  if (!Block) {
    Values.assign(VersionKeys.size(), SValueNotAvailable);
  } else {
    const std::string Prefix = StringFileInfoPrefix(*Block);
    for (std::size_t i = 0; i < VersionKeys.size(); ++i) {
      std::string Value;
      if (Block->QueryString(Prefix + VersionKeys[i], Value)) Values[i] = std::move(Value);
    }
    platform::TFixedFileInfo Info;
    if (Block->QueryFixedInfo(Info)) {
      Numbers = {static_cast<std::uint16_t>(Info.FileVersionMS >> 16),
                 static_cast<std::uint16_t>(Info.FileVersionMS & 0xFFFFu),
                 static_cast<std::uint16_t>(Info.FileVersionLS >> 16),
                 static_cast<std::uint16_t>(Info.FileVersionLS & 0xFFFFu)};
      // The flags count as set whatever FileFlagsMask claims is valid.
      Attributes = {(Info.FileFlags & 0x01u) != 0, (Info.FileFlags & 0x02u) != 0, (Info.FileFlags & 0x08u) != 0,
                    (Info.FileFlags & 0x20u) != 0};
    }
  }
  FVersionInfo = std::move(Values);
  FVersionNumbers = Numbers;
  FModuleAttributes = Attributes;
}

std::string TFileVersionInfo::GetCustomKeyValue(const std::string& Key) {
  FillDefaultFilePath();
  const std::unique_ptr<platform::IVersionBlock> Block = platform::VersionResources().Load(FFilePath);
  FVersionInfoAvailable = Block != nullptr;
  if (!Block) return SValueNotAvailable;
  std::string Value;
  if (!Block->QueryString(StringFileInfoPrefix(*Block) + Key, Value)) return SValueNotAvailable;
  return Value;
}

std::string TFileVersionInfo::GetVersionString(int Index) const {
  return FVersionInfo.at(static_cast<std::size_t>(Index));
}

std::uint16_t TFileVersionInfo::GetVersionNumber(int Index) const {
  return FVersionNumbers.at(static_cast<std::size_t>(Index - 1));
}

bool TFileVersionInfo::GetModuleAttribute(int Index) const {
  return FModuleAttributes.at(static_cast<std::size_t>(Index - 1));
}

TVersion TFileVersionInfo::AsVersion() const { return MakeVersion(MajorVersion(), MinorVersion(), Release(), Build()); }

double TFileVersionInfo::FileDateTime() const {
  platform::TLocalTime Time;
  if (!platform::VersionResources().LastWriteLocalTime(platform::System().ExecutablePath(), Time)) return 0;
  Time.Second -= Time.Second % 2;  // the stamp keeps two-second steps
  return EncodeDateTime(Time);
}

}  // namespace qv
