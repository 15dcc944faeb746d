// The version information of an executable, read from a version resource made
// from the input: whether there is one, its translation table, its fixed file
// information and its string table. (The resource's own layout is walked by
// the system's version functions; what the program reads is what they answer.)
// The ten strings come from the first translation, the numbers and flags from
// the fixed information, and nothing is ever missing from the lists.
//
// Input: a byte of flags (1 a resource, 2 a translation table, 4 fixed
// information), a byte n and n translations of 4 bytes, 24 bytes of fixed
// information (six little-endian 32-bit numbers), then "sub-block\0value\0"
// pairs.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "config/gfFileVersionInfo.h"
#include "platform/VersionResource.h"

namespace {

using namespace qv;

struct TResource {
  std::optional<std::vector<std::uint32_t>> Translations;
  std::optional<platform::TFixedFileInfo> Fixed;
  std::map<std::string, std::string> Strings;
};

class TInput {
 public:
  explicit TInput(std::string_view Bytes) : FBytes(Bytes) {}
  std::uint8_t Byte() {
    if (FBytes.empty()) return 0;
    const auto Result = static_cast<std::uint8_t>(FBytes.front());
    FBytes.remove_prefix(1);
    return Result;
  }
  std::uint32_t Word() {
    std::uint32_t Result = 0;
    for (int i = 0; i < 4; ++i) Result |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return Result;
  }
  // Up to the next zero byte, which is dropped.
  std::string Text() {
    const std::size_t End = std::min(FBytes.find('\0'), FBytes.size());
    std::string Result(FBytes.substr(0, End));
    FBytes.remove_prefix(std::min(End + 1, FBytes.size()));
    return Result;
  }
  bool Empty() const { return FBytes.empty(); }

 private:
  std::string_view FBytes;
};

class TBlock : public platform::IVersionBlock {
 public:
  explicit TBlock(const TResource& Resource) : FResource(Resource) {}
  bool QueryTranslations(std::vector<std::uint32_t>& Entries) override {
    if (!FResource.Translations) return false;
    Entries = *FResource.Translations;
    return true;
  }
  bool QueryString(const std::string& SubBlock, std::string& Value) override {
    const auto Found = FResource.Strings.find(SubBlock);
    if (Found == FResource.Strings.end()) return false;
    Value = Found->second;
    return true;
  }
  bool QueryFixedInfo(platform::TFixedFileInfo& Info) override {
    if (!FResource.Fixed) return false;
    Info = *FResource.Fixed;
    return true;
  }

 private:
  const TResource& FResource;
};

class TResources : public platform::IVersionResources {
 public:
  explicit TResources(const std::optional<TResource>& Resource) : FResource(Resource) {}
  std::unique_ptr<platform::IVersionBlock> Load(const std::string&) override {
    return FResource ? std::make_unique<TBlock>(*FResource) : nullptr;
  }
  bool LastWriteLocalTime(const std::string&, platform::TLocalTime&) override { return false; }

 private:
  const std::optional<TResource>& FResource;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Bytes = fuzz::Bytes(Data, Size);
  TInput Input(Bytes);
  const std::uint8_t Flags = Input.Byte();
  std::optional<TResource> Resource;
  if (Flags & 1) Resource.emplace();
  TResource Parts;
  const std::uint8_t Count = Input.Byte();
  if (Flags & 2) Parts.Translations.emplace();
  for (int i = 0; i < Count; ++i) {
    const std::uint32_t Entry = Input.Word();
    if (Parts.Translations) Parts.Translations->push_back(Entry);
  }
  if (Flags & 4) {
    platform::TFixedFileInfo Fixed;
    Fixed.FileVersionMS = Input.Word();
    Fixed.FileVersionLS = Input.Word();
    Fixed.ProductVersionMS = Input.Word();
    Fixed.ProductVersionLS = Input.Word();
    Fixed.FileFlagsMask = Input.Word();
    Fixed.FileFlags = Input.Word();
    Parts.Fixed = Fixed;
  }
  std::string LastKey;
  while (!Input.Empty()) {
    LastKey = Input.Text();
    Parts.Strings[LastKey] = Input.Text();
  }
  if (Resource) *Resource = Parts;

  TResources Resources(Resource);
  platform::IVersionResources* Previous = platform::SetVersionResources(&Resources);
  TFileVersionInfo Info;
  Info.SetFilePath("/opt/quorvel/quorvel");
  QV_FUZZ_CHECK(Info.VersionInfoAvailable() == Resource.has_value());

  const std::array<std::string, 10> Values = {
      Info.CompanyName(), Info.FileDescription(),  Info.FileVersion(), Info.InternalName(),   Info.Copyright(),
      Info.Trademarks(),  Info.OriginalFilename(), Info.ProductName(), Info.ProductVersion(), Info.Comments()};
  const std::array<const char*, 10> Keys = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                                            "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                                            "ProductVersion", "Comments"};
  if (!Resource) {
    for (const std::string& Value : Values) QV_FUZZ_CHECK(Value == SValueNotAvailable);
    QV_FUZZ_CHECK(Info.AsVersion() == MakeVersion(0, 0, 0, 0));
    QV_FUZZ_CHECK(!Info.DebugBuild() && !Info.PreRelease() && !Info.PrivateBuild() && !Info.SpecialBuild());
    QV_FUZZ_CHECK(Info.GetCustomKeyValue(LastKey) == SValueNotAvailable);
  } else {
    // The strings of the first translation; without a table, none at all.
    std::string Prefix = "StringFileInfo\\";
    if (Resource->Translations && !Resource->Translations->empty()) {
      const std::uint32_t First = Resource->Translations->front();
      char Digits[9];
      std::snprintf(Digits, sizeof Digits, "%04X%04X", First & 0xFFFFu, First >> 16);
      Prefix += Digits;
    }
    Prefix += "\\";
    for (std::size_t i = 0; i < Keys.size(); ++i) {
      const auto Found = Resource->Strings.find(Prefix + Keys[i]);
      QV_FUZZ_CHECK(Values[i] == (Found == Resource->Strings.end() ? std::string() : Found->second));
    }
    if (LastKey.starts_with(Prefix)) {
      const std::string Key = LastKey.substr(Prefix.size());
      const auto Found = Resource->Strings.find(Prefix + Key);
      QV_FUZZ_CHECK(Info.GetCustomKeyValue(Key) ==
                    (Found == Resource->Strings.end() ? SValueNotAvailable : Found->second));
    }
    const platform::TFixedFileInfo Fixed = Resource->Fixed.value_or(platform::TFixedFileInfo{});
    QV_FUZZ_CHECK(Info.MajorVersion() == Fixed.FileVersionMS >> 16);
    QV_FUZZ_CHECK(Info.MinorVersion() == (Fixed.FileVersionMS & 0xFFFFu));
    QV_FUZZ_CHECK(Info.Release() == Fixed.FileVersionLS >> 16);
    QV_FUZZ_CHECK(Info.Build() == (Fixed.FileVersionLS & 0xFFFFu));
    QV_FUZZ_CHECK(Info.DebugBuild() == ((Fixed.FileFlags & 0x01u) != 0));
    QV_FUZZ_CHECK(Info.PreRelease() == ((Fixed.FileFlags & 0x02u) != 0));
    QV_FUZZ_CHECK(Info.PrivateBuild() == ((Fixed.FileFlags & 0x08u) != 0));
    QV_FUZZ_CHECK(Info.SpecialBuild() == ((Fixed.FileFlags & 0x20u) != 0));
    QV_FUZZ_CHECK(Info.AsVersion() ==
                  MakeVersion(Info.MajorVersion(), Info.MinorVersion(), Info.Release(), Info.Build()));
  }
  platform::SetVersionResources(Previous);
  return 0;
}
