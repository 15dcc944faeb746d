/*
 * Tests how TFileVersionInfo reads a file's version resource: which strings, numbers and flags it
 * keeps, what it gives when a resource or part of one is missing, when it reads again, and how it
 * reports the executable's time stamp. The fixture installs TFakeVersionResources, which hands out
 * TFakeVersionBlock objects over resources the test describes by path. It records each path
 * loaded, each string sub-block queried and each stamp request, so tests check both the answers
 * and the questions asked. Native tests then read the real resources linked into the test
 * executable and, on Windows, prepared DLLs beside it.
 */
#include "config/gfFileVersionInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VersionRecord.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "fakes/FakePlatform.h"
#include "platform/VersionResource.h"
#include "support/SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv {
namespace {

// --- Stand-in resources -----------------------------------------------------

struct TFakeResource {
  // Absent makes QueryTranslations fail, which is not the same as a present but empty table; the
  // tests expect both to query strings under an empty language segment.
  std::optional<std::vector<std::uint32_t>> Translations;
  std::map<std::string, std::string> Strings;  // full sub-block path -> text
  std::optional<platform::TFixedFileInfo> Fixed;
  // When set, every QueryString throws after recording its sub-block, so a test can fail a read
  // part way through.
  bool ThrowOnStrings = false;
};

// Answers queries from a copy of one TFakeResource taken at Load, so later edits to the test's map
// reach only blocks loaded afterwards; the query log is the owning resources object's vector, so a
// block must not outlive that object.
class TFakeVersionBlock : public platform::IVersionBlock {
 public:
  TFakeVersionBlock(const TFakeResource& resource, std::vector<std::string>& queried)
      : FResource(resource), FQueried(queried) {}

  bool QueryTranslations(std::vector<std::uint32_t>& entries) override {
    if (!FResource.Translations) return false;
    entries = *FResource.Translations;
    return true;
  }
  // Records the sub-block before anything else, so the log shows every query, including ones that
  // throw or find nothing.
  bool QueryString(const std::string& subBlock, std::string& value) override {
    FQueried.push_back(subBlock);
    if (FResource.ThrowOnStrings) throw std::runtime_error("out of memory");
    const auto Found = FResource.Strings.find(subBlock);
    if (Found == FResource.Strings.end()) return false;
    value = Found->second;
    return true;
  }
  bool QueryFixedInfo(platform::TFixedFileInfo& info) override {
    if (!FResource.Fixed) return false;
    info = *FResource.Fixed;
    return true;
  }

 private:
  TFakeResource FResource;
  std::vector<std::string>& FQueried;
};

// Files by path; any other path has no resource. Installed for its lifetime.
class TFakeVersionResources : public platform::IVersionResources {
 public:
  // Installs itself as the active version resources at construction and puts back whatever was
  // active before at destruction, so instances must end in reverse order of creation.
  TFakeVersionResources() : FPrevious(platform::SetVersionResources(this)) {}
  ~TFakeVersionResources() override { platform::SetVersionResources(FPrevious); }

  // Logs every path, found or not; an unknown path gives nullptr, which the tests treat as a file
  // with no resource.
  std::unique_ptr<platform::IVersionBlock> Load(const std::string& path) override {
    Loaded.push_back(path);
    const auto Found = Files.find(path);
    if (Found == Files.end()) return nullptr;
    return std::make_unique<TFakeVersionBlock>(Found->second, Queried);
  }
  // Logs the path even when no stamp is set; with Stamp empty the call fails, and the date test
  // expects 0.0 from FileDateTime in that case.
  bool LastWriteLocalTime(const std::string& path, platform::TLocalTime& time) override {
    StampAsked.push_back(path);
    if (!Stamp) return false;
    time = *Stamp;
    return true;
  }

  std::map<std::string, TFakeResource> Files;
  std::optional<platform::TLocalTime> Stamp;
  std::vector<std::string> Loaded;
  std::vector<std::string> Queried;
  std::vector<std::string> StampAsked;

 private:
  platform::IVersionResources* FPrevious;
};

// The file version words are given directly: the high and low halves of ms are major and minor,
// those of ls release and build, so 0x00010003 and 0x00010010 read as 1.3.1.16.
platform::TFixedFileInfo FixedInfo(std::uint32_t ms, std::uint32_t ls, std::uint32_t flags, std::uint32_t mask = 0x3F) {
  platform::TFixedFileInfo Info;
  Info.FileVersionMS = ms;
  Info.FileVersionLS = ls;
  Info.ProductVersionMS = 0x00090009;  // never read
  Info.ProductVersionLS = 0x00090009;
  Info.FileFlagsMask = mask;
  Info.FileFlags = flags;
  return Info;
}

// Each property with the resource key it reads.
struct TStringProperty {
  const char* Key;
  std::function<std::string(const TFileVersionInfo&)> Get;
};
const std::vector<TStringProperty>& StringProperties() {
  static const std::vector<TStringProperty> Properties = {
      {"CompanyName", &TFileVersionInfo::CompanyName},
      {"FileDescription", &TFileVersionInfo::FileDescription},
      {"FileVersion", &TFileVersionInfo::FileVersion},
      {"InternalName", &TFileVersionInfo::InternalName},
      {"LegalCopyright", &TFileVersionInfo::Copyright},
      {"LegalTrademarks", &TFileVersionInfo::Trademarks},
      {"OriginalFilename", &TFileVersionInfo::OriginalFilename},
      {"ProductName", &TFileVersionInfo::ProductName},
      {"ProductVersion", &TFileVersionInfo::ProductVersion},
      {"Comments", &TFileVersionInfo::Comments},
  };
  return Properties;
}

// Packs the four flag getters in a fixed order so one expectation compares them all.
std::vector<bool> Flags(const TFileVersionInfo& Info) {
  return {Info.DebugBuild(), Info.PreRelease(), Info.PrivateBuild(), Info.SpecialBuild()};
}

class FileVersionInfoTest : public ::testing::Test {
 protected:
  // ExePath is declared before System and so is already set; assigning it here, before any
  // TFileVersionInfo exists, makes every info's first read target this path, which no test adds to
  // Files.
  FileVersionInfoTest() { System.ExePath = ExePath; }

  // A version info pointed at Path (after its first read of the executable).
  std::unique_ptr<TFileVersionInfo> InfoFor(const std::string& Path) {
    // Construction reads the executable first; SetFilePath then reads Path unless its text equals
    // the executable's.
    auto Info = std::make_unique<TFileVersionInfo>();
    Info->SetFilePath(Path);
    return Info;
  }

  const std::string ExePath = "C:\\Apps\\Quorvel.exe";
  fakes::TFakeSystem System;
  fakes::TSystemGuard SystemGuard{&System};
  // Declared last, so it is destroyed first and restores the previous resources while the system
  // fakes are still installed.
  TFakeVersionResources Resources;
};

// --- The reading rules, through the stand-in --------------------------------

TEST_F(FileVersionInfoTest, FileWithoutResourceSaysValueNotAvailable) {
  // No entry exists for this path, so Load returns nullptr: every text property and custom key
  // reads as the placeholder, and numbers and flags stay zero and false.
  const auto Info = InfoFor("C:\\notes.txt");
  EXPECT_FALSE(Info->VersionInfoAvailable());
  for (const TStringProperty& Property : StringProperties()) {
    EXPECT_EQ(Property.Get(*Info), "Value Not Available") << Property.Key;
  }
  EXPECT_EQ(Info->MajorVersion(), 0);
  EXPECT_EQ(Info->Build(), 0);
  EXPECT_EQ(Info->AsVersion(), MakeVersion(0, 0, 0, 0));
  EXPECT_EQ(Flags(*Info), std::vector<bool>(4, false));
  EXPECT_EQ(Info->GetCustomKeyValue("CompanyName"), "Value Not Available");
}

TEST_F(FileVersionInfoTest, ReadsTheStringsOfTheFirstTranslationAndTheFileVersion) {
  TFakeResource Resource;
  // Two translations; each is written as its low 16 bits then its high 16 bits, so 0x04E40407
  // becomes the segment 040704E4. Only the first is expected to be read.
  Resource.Translations = {{0x04E40407u, 0x04B00409u}};
  for (const TStringProperty& Property : StringProperties()) {
    Resource.Strings[std::string("StringFileInfo\\040704E4\\") + Property.Key] = std::string("de ") + Property.Key;
    Resource.Strings[std::string("StringFileInfo\\040904B0\\") + Property.Key] = std::string("en ") + Property.Key;
  }
  Resource.Fixed = FixedInfo(0x00010003, 0x00010010, 0);
  Resources.Files["C:\\lib.dll"] = Resource;

  const auto Info = InfoFor("C:\\lib.dll");
  EXPECT_TRUE(Info->VersionInfoAvailable());
  for (const TStringProperty& Property : StringProperties()) {
    EXPECT_EQ(Property.Get(*Info), std::string("de ") + Property.Key);
  }
  // 0x00010003 splits into major 1 and minor 3, and 0x00010010 into release 1 and build 16 (0x10).
  EXPECT_EQ(Info->MajorVersion(), 1);
  EXPECT_EQ(Info->MinorVersion(), 3);
  EXPECT_EQ(Info->Release(), 1);
  EXPECT_EQ(Info->Build(), 16);
  EXPECT_EQ(Info->AsVersion(), MakeVersion(1, 3, 1, 16));
}

TEST_F(FileVersionInfoTest, TranslationBecomesEightUpperCaseDigits) {
  struct TCase {
    std::vector<std::uint32_t> Translations;
    std::string Prefix;
  };
  // Each prefix shows the low 16 bits written before the high 16 bits as eight upper-case hex
  // digits, so 0xFFFFabcd gives ABCDFFFF.
  const TCase Cases[] = {
      {{0x04B00409u}, "StringFileInfo\\040904B0\\"},
      {{0x04E40C0Au}, "StringFileInfo\\0C0A04E4\\"},
      {{0x00000000u}, "StringFileInfo\\00000000\\"},
      {{0xFFFFabcdu}, "StringFileInfo\\ABCDFFFF\\"},
      {{}, "StringFileInfo\\\\"},  // an empty table names no language either
  };
  // The first read of the executable loads nothing and queries nothing, so after the clear the log
  // holds only the ten queries for x.dll, one per property.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Prefix);
    TFakeResource Resource;
    Resource.Translations = Case.Translations;
    Resources.Files["C:\\x.dll"] = Resource;
    Resources.Queried.clear();
    const auto Info = InfoFor("C:\\x.dll");
    ASSERT_EQ(Resources.Queried.size(), 10u);
    EXPECT_EQ(Resources.Queried[0], Case.Prefix + "CompanyName");
    EXPECT_EQ(Resources.Queried[9], Case.Prefix + "Comments");
  }
}

TEST_F(FileVersionInfoTest, ResourceWithoutTranslationTableGivesEmptyStringsButTheNumbers) {
  TFakeResource Resource;
  // A string exists but there is no translation table, so the queried path has an empty language
  // and finds nothing; properties read as empty text, not the placeholder, because a resource is
  // present.
  Resource.Strings["StringFileInfo\\040904B0\\CompanyName"] = "Mirelday";
  Resource.Fixed = FixedInfo(0x00010003, 0x00010010, 0);
  Resources.Files["C:\\x.dll"] = Resource;

  const auto Info = InfoFor("C:\\x.dll");
  EXPECT_TRUE(Info->VersionInfoAvailable());
  for (const TStringProperty& Property : StringProperties()) {
    EXPECT_EQ(Property.Get(*Info), "") << Property.Key;
  }
  EXPECT_EQ(Resources.Queried.at(0), "StringFileInfo\\\\CompanyName");
  EXPECT_EQ(Info->AsVersion(), MakeVersion(1, 3, 1, 16));
  // When the custom lookup finds nothing it gives the placeholder, where the stored properties
  // give empty text.
  EXPECT_EQ(Info->GetCustomKeyValue("CompanyName"), "Value Not Available");
}

TEST_F(FileVersionInfoTest, MissingPiecesOfAResourceGiveEmptyTextsZerosAndFalse) {
  TFakeResource Resource;
  // With no fixed info, version and flags fall back to zeros and false, while the one present
  // string is still read.
  Resource.Translations = {{0x04B00409u}};
  Resource.Strings["StringFileInfo\\040904B0\\ProductName"] = "Mirelday Quorvel";
  Resources.Files["C:\\x.dll"] = Resource;

  const auto Info = InfoFor("C:\\x.dll");
  EXPECT_TRUE(Info->VersionInfoAvailable());
  EXPECT_EQ(Info->ProductName(), "Mirelday Quorvel");
  EXPECT_EQ(Info->CompanyName(), "");
  EXPECT_EQ(Info->AsVersion(), MakeVersion(0, 0, 0, 0));
  EXPECT_EQ(Flags(*Info), std::vector<bool>(4, false));
}

TEST_F(FileVersionInfoTest, FlagsComeFromTheFileFlagsWhateverTheMaskSays) {
  struct TCase {
    std::uint32_t FileFlags;
    std::uint32_t Mask;
    std::vector<bool> Expected;  // debug, pre-release, private, special
  };
  // The bits read are 0x01 debug, 0x02 pre-release, 0x08 private and 0x20 special; 0x2B sets
  // exactly these four and is still reported under mask 0x00, while 0x14 sets only other bits.
  const TCase Cases[] = {
      {0x00, 0x3F, {false, false, false, false}},
      {0x01, 0x3F, {true, false, false, false}},
      {0x02, 0x3F, {false, true, false, false}},
      {0x08, 0x3F, {false, false, true, false}},
      {0x20, 0x3F, {false, false, false, true}},
      {0x14, 0x3F, {false, false, false, false}},  // patched and info-inferred are not read
      {0x2B, 0x00, {true, true, true, true}},
      {0xFFFFFFFF, 0x01, {true, true, true, true}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.FileFlags);
    TFakeResource Resource;
    Resource.Fixed = FixedInfo(0, 0, Case.FileFlags, Case.Mask);
    Resources.Files["C:\\x.dll"] = Resource;
    EXPECT_EQ(Flags(*InfoFor("C:\\x.dll")), Case.Expected);
  }
}

TEST_F(FileVersionInfoTest, CustomKeyIsReadAfreshAndLeavesTheStoredValuesAlone) {
  TFakeResource Resource;
  Resource.Translations = {{0x04B00409u}};
  Resource.Strings["StringFileInfo\\040904B0\\CompanyName"] = "Mirelday";
  Resource.Strings["StringFileInfo\\040904B0\\Flavour"] = "plain";
  Resources.Files["C:\\x.dll"] = Resource;
  const auto Info = InfoFor("C:\\x.dll");

  // Edits the map after the info was built: stored CompanyName keeps the first value, while
  // GetCustomKeyValue sees the edit, so it loads the resource again on each call.
  Resources.Files["C:\\x.dll"].Strings["StringFileInfo\\040904B0\\CompanyName"] = "Renamed";
  EXPECT_EQ(Info->GetCustomKeyValue("Flavour"), "plain");
  EXPECT_EQ(Info->GetCustomKeyValue("CompanyName"), "Renamed");
  EXPECT_EQ(Info->GetCustomKeyValue("Missing"), "Value Not Available");
  // An empty key finds nothing and gets the placeholder.
  EXPECT_EQ(Info->GetCustomKeyValue(""), "Value Not Available");
  EXPECT_EQ(Info->CompanyName(), "Mirelday");
}

TEST_F(FileVersionInfoTest, FilePathStartsAsTheExecutableAndRereadsOnlyOnChange) {
  // Default construction reads the executable at once, logging one load.
  TFileVersionInfo Info;
  EXPECT_EQ(Info.FilePath(), ExePath);
  EXPECT_EQ(Resources.Loaded, std::vector<std::string>{ExePath});

  // Setting the same text loads nothing; the comparison is on the exact string, so a change of
  // case alone reads again.
  Info.SetFilePath(ExePath);
  EXPECT_EQ(Resources.Loaded.size(), 1u);
  Info.SetFilePath("C:\\other.dll");
  Info.SetFilePath("C:\\other.dll");
  EXPECT_EQ(Resources.Loaded.size(), 2u);
  Info.SetFilePath("C:\\OTHER.dll");  // the text differs, even if the file would not
  EXPECT_EQ(Resources.Loaded.size(), 3u);

  // An empty path is the executable again, from the next read on.
  Info.SetFilePath("");
  EXPECT_EQ(Info.FilePath(), ExePath);
  EXPECT_EQ(Resources.Loaded.back(), ExePath);
}

TEST_F(FileVersionInfoTest, FailureWhileReadingKeepsThePreviousValues) {
  TFakeResource Good;
  Good.Translations = {{0x04B00409u}};
  Good.Strings["StringFileInfo\\040904B0\\CompanyName"] = "Mirelday";
  Good.Fixed = FixedInfo(0x00010003, 0x00010010, 0x01);
  Resources.Files["C:\\good.dll"] = Good;
  TFakeResource Broken = Good;
  Broken.ThrowOnStrings = true;
  Resources.Files["C:\\broken.dll"] = Broken;

  // Starts from a path with no resource, then loads good values, so the failing read has something
  // to keep.
  const auto Info = InfoFor("C:\\notes.txt");
  Info->SetFilePath("C:\\good.dll");
  // The throw comes from the first string query; FilePath already names the broken file, yet
  // availability, strings, version and the debug flag (0x01) all keep what good.dll gave.
  EXPECT_THROW(Info->SetFilePath("C:\\broken.dll"), std::runtime_error);
  EXPECT_EQ(Info->FilePath(), "C:\\broken.dll");
  EXPECT_TRUE(Info->VersionInfoAvailable());
  EXPECT_EQ(Info->CompanyName(), "Mirelday");
  EXPECT_EQ(Info->AsVersion(), MakeVersion(1, 3, 1, 16));
  EXPECT_TRUE(Info->DebugBuild());
}

TEST_F(FileVersionInfoTest, FileDateTimeIsTheExecutablesStampAsDaysSince1899) {
  struct TCase {
    platform::TLocalTime Stamp;
    double Expected;
  };
  // Days count from 1899-12-30 with the time as a fraction: 2000-01-01 12:00 is 36526 plus 0.5.
  // Seconds are taken at two-second resolution. For 1899-12-29 06:00 the day -1 and the 0.25 of
  // six hours combine as -1.25, the fraction taking the sign of the day.
  const TCase Cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{2000, 1, 1, 0, 0, 0}, 36526.0},
      {{2000, 1, 1, 12, 0, 0}, 36526.5},
      {{2024, 2, 29, 6, 0, 1}, 45351.25},                   // odd seconds fall to the even one below
      {{2026, 3, 14, 15, 9, 27}, 46095 + 54566.0 / 86400},  // 15:09:26
      {{1899, 12, 29, 6, 0, 0}, -1.25},                     // before the epoch the time still counts forward
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Expected);
    Resources.Stamp = Case.Stamp;
    // A different path is set, yet the stamp request still names the executable.
    const auto Info = InfoFor("C:\\other.dll");
    EXPECT_NEAR(Info->FileDateTime(), Case.Expected, 1e-9);
    // The running program's file, whatever FilePath names.
    EXPECT_EQ(Resources.StampAsked.back(), ExePath);
  }
  // With no stamp the request fails and FileDateTime gives 0.0.
  Resources.Stamp.reset();
  EXPECT_EQ(TFileVersionInfo().FileDateTime(), 0.0);
}

// --- The build's real resources ---------------------------------------------

std::string DefinitionFileVersion() {
  // Builds the dotted four-part text the build's version definition should produce, for comparison
  // with the FileVersion string; the product version below has three parts.
  return Format("%u.%u.%u.%u", unsigned{version::Major}, unsigned{version::Minor}, unsigned{version::Release},
                unsigned{version::Build});
}

// Reads the resources linked into the test executable itself, so the expectations come from the
// build's version definition.
TEST(FileVersionInfoNativeTest, OwnExecutableCarriesTheBuildsVersionDefinition) {
  TFileVersionInfo Info;
  ASSERT_TRUE(Info.VersionInfoAvailable()) << Info.FilePath();
  EXPECT_EQ(Info.CompanyName(), "Mirelday");
  EXPECT_EQ(Info.ProductName(), "Mirelday Quorvel");
  EXPECT_EQ(Info.Copyright(), "Copyright (C) 2026 Mirelday");
  EXPECT_EQ(Info.Trademarks(), "");
  EXPECT_EQ(Info.FileVersion(), DefinitionFileVersion());
  EXPECT_EQ(Info.ProductVersion(),
            Format("%u.%u.%u", unsigned{version::Major}, unsigned{version::Minor}, unsigned{version::Release}));
  EXPECT_EQ(Info.Comments(), version::Comments);
  EXPECT_EQ(Info.AsVersion(), MakeVersion(version::Major, version::Minor, version::Release, version::Build));
  EXPECT_EQ(Flags(Info), std::vector<bool>(4, false));
  EXPECT_EQ(Info.GetCustomKeyValue("ProductName"), "Mirelday Quorvel");
  EXPECT_EQ(Info.GetCustomKeyValue("NoSuchKey"), "Value Not Available");
#ifdef _WIN32
  EXPECT_EQ(Info.FileDescription(), "Quorvel configuration tests");
  EXPECT_EQ(Info.InternalName(), "config_tests");
  EXPECT_EQ(Info.OriginalFilename(), "config_tests.exe");
  // The application manifest links beside the version resource.
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);
#else
  // One record describes the program, whichever executable runs.
  EXPECT_EQ(Info.FileDescription(), version::FileDescription);
  EXPECT_EQ(Info.InternalName(), "Quorvel");
  EXPECT_EQ(Info.OriginalFilename(), "quorvel");
#endif
}

// A file with no resource and a file that does not exist both report no version info.
TEST(FileVersionInfoNativeTest, PlainTextFileHasNoResource) {
  testing::TTempFolder Temp;
  testing::WriteBytes(Temp / "notes.txt", "no version here\n");
  TFileVersionInfo Info;
  Info.SetFilePath(Temp.Text("notes.txt"));
  EXPECT_FALSE(Info.VersionInfoAvailable());
  EXPECT_EQ(Info.CompanyName(), "Value Not Available");
  EXPECT_EQ(Info.AsVersion(), MakeVersion(0, 0, 0, 0));
  Info.SetFilePath(Temp.Text("missing.exe"));
  EXPECT_FALSE(Info.VersionInfoAvailable());
}

TEST(FileVersionInfoNativeTest, FileDateTimeOfTheRunningExecutableIsRecentAndEven) {
  const double Stamp = TFileVersionInfo().FileDateTime();
  // Both bounds use the same day count: 25569 is the day number of 1970-01-01, so Now turns the
  // system clock into days, and 43831 is the day number of 2020-01-01.
  const double Jan2020 = 43831.0;
  const double Now =
      25569.0 + std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 86400.0;
  EXPECT_GT(Stamp, Jan2020);
  EXPECT_LT(Stamp, Now + 1.0);  // local time is at most a day ahead of UTC
  // Turns the fraction of the day back into seconds and checks they are even, the two-second
  // resolution seen with the fake stamps.
  const long long Seconds = std::llround((Stamp - std::floor(Stamp)) * 86400.0);
  EXPECT_EQ(Seconds % 2, 0);
}

#ifdef _WIN32
// Names a file in the test executable's directory by plain concatenation.
std::string Fixture(const std::string& Name) { return testing::ExecutableDir() + Name; }

TEST(FileVersionInfoWin32Test, ResourceWithoutTranslationTableGivesEmptyStringsButTheNumbers) {
  TFileVersionInfo Info;
  // A prepared DLL whose resource has no translation table; the flags still read false because the
  // file sets only bits that are not read.
  Info.SetFilePath(Fixture("qv-version-no-translation.dll"));
  ASSERT_TRUE(Info.VersionInfoAvailable()) << Info.FilePath();
  for (const TStringProperty& Property : StringProperties()) {
    EXPECT_EQ(Property.Get(Info), "") << Property.Key;
  }
  EXPECT_EQ(Info.AsVersion(), MakeVersion(1, 3, 1, 16));
  EXPECT_EQ(Flags(Info), std::vector<bool>(4, false));  // only the unread flags are set
  EXPECT_EQ(Info.GetCustomKeyValue("CompanyName"), "Value Not Available");
}

// Strings come only from the first of two tables, even where the second has more, and all four
// flags are reported although the mask would hide them.
TEST(FileVersionInfoWin32Test, FirstOfTwoTranslationsAndUnmaskedFlags) {
  TFileVersionInfo Info;
  Info.SetFilePath(Fixture("qv-version-two-translations.dll"));
  ASSERT_TRUE(Info.VersionInfoAvailable()) << Info.FilePath();
  EXPECT_EQ(Info.CompanyName(), "Mirelday Deutschland");
  EXPECT_EQ(Info.Copyright(), "Copyright (C) 2026 Mirelday");
  EXPECT_EQ(Info.Trademarks(), "Quorvel\xE2\x84\xA2");  // U+2122 through the UTF-16 boundary
  EXPECT_EQ(Info.FileDescription(), "");                // only the second table has it
  EXPECT_EQ(Info.AsVersion(), MakeVersion(1, 3, 1, 16));
  EXPECT_EQ(Flags(Info), std::vector<bool>(4, true));
  EXPECT_EQ(Info.GetCustomKeyValue("Flavour"), "Wintermilch");
  // The key exists only in the second table, so the custom lookup, which reads the first table
  // too, finds nothing.
  EXPECT_EQ(Info.GetCustomKeyValue("FileDescription"), "Value Not Available");
}
#else
TEST(FileVersionInfoPosixTest, RecordAnswersForTheExecutableUnderAnyOfItsNames) {
  TFileVersionInfo Info;
  // Both /proc/self/exe and a symlink to the test binary report the build's record, whichever name
  // is used.
  Info.SetFilePath("/proc/self/exe");
  EXPECT_TRUE(Info.VersionInfoAvailable());
  EXPECT_EQ(Info.FileVersion(), DefinitionFileVersion());

  testing::TTempFolder Temp;
  std::filesystem::create_symlink(testing::ExecutableDir() + "config_tests", Temp / "link");
  Info.SetFilePath(Temp.Text("link"));
  EXPECT_TRUE(Info.VersionInfoAvailable());
  EXPECT_EQ(Info.ProductName(), "Mirelday Quorvel");
}
#endif

}  // namespace
}  // namespace qv
