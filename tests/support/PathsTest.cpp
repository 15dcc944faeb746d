/*
 * Tests the path helpers in three groups. The first compares string functions against per-platform
 * literal tables: normalising folder paths, splitting names and paths, and extracting drives. The
 * second runs drive-type queries, the dev-folder check and folder creation against fake
 * file-system and system objects, each installed by a guard for the test's duration. The fakes
 * record the paths they were asked about (DriveTypeAsked, Created), so these tests check the order
 * of attempts. The third runs EnsureFolder and FolderExists on real folders in a temporary tree.
 */
#include "support/gfPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TempFolder.h"
#include "fakes/FakePlatform.h"
#include "platform/TargetOS.h"
#include "support/SysUtils.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct TPathCase {
  std::string Input;
  std::string Expected;
};

TEST(PathsTest, NormalizeFolderPath) {
  // Blanks and one pair of single or double quotes are stripped, and a delimiter is appended
  // unless one already ends the path; an empty result stays empty rather than becoming a root.
  const std::vector<TPathCase> cases = {
      {"", ""},
      {"  \t ", ""},
      {"\"\"", ""},
#ifdef _WIN32
      {"  \"C:\\My Files\"  ", "C:\\My Files\\"},
      {"C:/data/", "C:/data\\"},  // only the last slash turns round
      {"C:\\", "C:\\"},
      {"C:\\x", "C:\\x\\"},
      {"'\\\\server\\share'", "\\\\server\\share\\"},
#else
      {"  \"/home/a b\"  ", "/home/a b/"},
      {"/tmp/x", "/tmp/x/"},
      {"/tmp/x/", "/tmp/x/"},
      {"/", "/"},
      {"'rel'", "rel/"},
      {"/odd\\", "/odd\\/"},  // a backslash is an ordinary character here
#endif
  };
  for (const TPathCase& c : cases) EXPECT_EQ(NormalizeFolderPath(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(PathsTest, ExtractBareFileName) {
  // Only the last extension is dropped, and a name that begins with its only dot, like ".profile",
  // yields an empty name.
  const std::vector<TPathCase> cases = {
      {"archive.tar.gz", "archive.tar"},
      {"noext", "noext"},
      {"", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
#ifdef _WIN32
      {"C:\\x\\quorvel.exe", "quorvel"},
      {"C:\\a.b\\c", "c"},
      {"C:\\x\\a.b.exe", "a.b"},
      {"C:\\x\\.profile", ""},
      {"C:quorvel.exe", "quorvel"},
      {"\\\\server\\share\\tools\\quorvel.exe", "quorvel"},
      {"C:\\x\\", ""},
#else
      {"/opt/x/quorvel", "quorvel"},
      {"/a.b/c", "c"},
      {"/opt/a.b.exe", "a.b"},
      {"/home/u/.profile", ""},
      {"dir\\name.exe", "dir\\name"},
      {"/opt/x/", ""},
#endif
  };
  for (const TPathCase& c : cases) EXPECT_EQ(ExtractBareFileName(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(PathsTest, ExtractFileNameAndPathSplitAtTheLastDelimiter) {
#ifdef _WIN32
  EXPECT_EQ(ExtractFilePath("\\\\server\\share\\tools\\quorvel.exe"), "\\\\server\\share\\tools\\");
  EXPECT_EQ(ExtractFileName("\\\\server\\share\\tools\\quorvel.exe"), "quorvel.exe");
  EXPECT_EQ(ExtractFilePath("C:quorvel.exe"), "C:");
  // On Windows a forward slash is not a split point for these functions.
  EXPECT_EQ(ExtractFileName("a/b.exe"), "a/b.exe");
#else
  EXPECT_EQ(ExtractFilePath("/usr/bin/quorvel"), "/usr/bin/");
  EXPECT_EQ(ExtractFileName("/usr/bin/quorvel"), "quorvel");
  EXPECT_EQ(ExtractFileName("C:quorvel"), "C:quorvel");
#endif
  EXPECT_EQ(ExtractFilePath("quorvel"), "");
  EXPECT_EQ(ExtractFileName("quorvel"), "quorvel");
}

// The same rules on every build: callers take Windows paths apart everywhere.
TEST(PathsTest, ExtractFileDriveFollowsWindowsRules) {
  // A UNC drive is "\\server\share" without the trailing delimiter. A digit before ':' is no drive
  // letter, and forward slashes never make a UNC prefix.
  const std::vector<TPathCase> cases = {
      {"C:\\x\\quorvel.exe", "C:"},
      {"c:", "c:"},
      {"d:relative.txt", "d:"},
      {"\\\\server\\share\\tools\\quorvel.exe", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\server\\", "\\\\server"},
      {"\\\\server", "\\\\server"},
      {"\\x\\y", ""},
      {"x\\y", ""},
      {"1:\\x", ""},
      {"/usr/bin", ""},
      {"//server/share/x", ""},
      {"", ""},
  };
  for (const TPathCase& c : cases) EXPECT_EQ(ExtractFileDrive(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(PathsTest, GetPathDriveTypeAsksForTheDriveRoot) {
  fakes::TFakeFileSystem fakeFs;
  fakes::TFileSystemGuard guard(&fakeFs);
  const std::vector<TPathCase> cases = {
#ifdef _WIN32
      {"\\\\server\\share\\tools\\quorvel.exe", "\\\\server\\share\\"},
      {"C:\\x\\quorvel.exe", "C:\\"},
      {"relative\\quorvel.exe", ""},
#else
      // The mount table classifies any path, so it goes through untouched.
      {"/media/usb/tools/quorvel", "/media/usb/tools/quorvel"},
      {"\\\\server\\share\\quorvel", "\\\\server\\share\\quorvel"},
#endif
  };
  for (const TPathCase& c : cases) {
    // Cleared per case, so each case must make exactly one query, with the path shown.
    fakeFs.DriveTypeAsked.clear();
    EXPECT_EQ(GetPathDriveType(c.Input), platform::dtRemote) << "input: " << c.Input;
    EXPECT_EQ(fakeFs.DriveTypeAsked, std::vector<std::string>{c.Expected}) << "input: " << c.Input;
  }
}

TEST(PathsTest, IsRunningFromDevFolder) {
  fakes::TFakeSystem fakeSystem;
  fakes::TSystemGuard guard(&fakeSystem);
  struct TCase {
    std::string ExePath;
    bool Expected;
  };
  // On Windows the match ignores case and needs the "e:\dev\" prefix including its backslash;
  // other builds always answer false.
  const std::vector<TCase> cases = {
      {"E:\\Dev\\Tools\\quorvel.exe", TargetIsWindows},
      {"e:\\dev\\quorvel.exe", TargetIsWindows},
      {"E:\\Development\\quorvel.exe", false},  // the seventh character must be the backslash
      {"C:\\dev\\quorvel.exe", false},
      {"e:\\dev", false},
      {"", false},
      {"/home/u/dev/quorvel", false},
  };
  for (const TCase& c : cases) {
    // The exe path comes from the fake system rather than the real process.
    fakeSystem.ExePath = c.ExePath;
    EXPECT_EQ(IsRunningFromDevFolder(), c.Expected) << "exe: " << c.ExePath;
  }
}

// Tree creation against a file system in which nothing exists, not even the
// root: it has to stop at the drive or root by itself.
TEST(PathsTest, EnsureFolderStopsTheTreeAtTheDriveOrRoot) {
  fakes::TFakeFileSystem fakeFs;
  fakes::TFileSystemGuard guard(&fakeFs);
  // Only the direct attempt on the full path fails, which forces EnsureFolder to build the tree
  // level by level.
  fakeFs.Failing = {TargetIsWindows ? "C:\\a\\b\\" : "/a/b/"};  // the direct attempt fails
  fakeFs.FailCode = 3;
  EXPECT_EQ(EnsureFolder(TargetIsWindows ? "C:\\a\\b\\" : "/a/b/", true), 0);
  const std::vector<std::string> expected = TargetIsWindows
                                                ? std::vector<std::string>{"C:\\a\\b\\", "C:\\a", "C:\\a\\b"}
                                                : std::vector<std::string>{"/a/b/", "/a", "/a/b"};
  EXPECT_EQ(fakeFs.Created, expected);
}

#ifdef _WIN32
TEST(PathsTest, EnsureFolderStopsTheTreeAtANetworkShare) {
  fakes::TFakeFileSystem fakeFs;
  fakes::TFileSystemGuard guard(&fakeFs);
  fakeFs.Failing = {"\\\\server\\share\\new\\"};
  EXPECT_EQ(EnsureFolder("\\\\server\\share\\new\\", true), 0);
  // The share itself is never attempted, only the new folder below it.
  EXPECT_EQ(fakeFs.Created, (std::vector<std::string>{"\\\\server\\share\\new\\", "\\\\server\\share\\new"}));
}
#endif

TEST(PathsTest, EnsureFolderReportsTheCodeOfTheFailedCreation) {
  fakes::TFakeFileSystem fakeFs;
  fakes::TFileSystemGuard guard(&fakeFs);
  const std::string parent = TargetIsWindows ? "C:\\locked" : "/locked";
  const std::string target = parent + PathDelim + "sub" + PathDelim;
  // Both the target and its parent fail, so the tree walk cannot recover.
  fakeFs.Failing = {target, parent};
  fakeFs.FailCode = 5;
  EXPECT_EQ(EnsureFolder(target, true), 5);
  EXPECT_EQ(fakeFs.Created.back(), parent);  // the child is not tried once its parent failed
}

TEST(PathsTest, EnsureFolderWithAnEmptyPath) {
  // Without CanCreate the result is -1; with it, the same input raises EFolderError instead.
  EXPECT_EQ(EnsureFolder("", false), -1);
  try {
    EnsureFolder("", true);
    FAIL() << "no error raised";
  } catch (const EFolderError& e) {
    EXPECT_EQ(e.Message(), "Unable to create directory");
  }
}

// Real folders in a private temporary tree.
class PathsFolderTest : public ::testing::Test {
 protected:
  // The path as the library takes it, optionally with the trailing delimiter
  // that normalised folder paths carry.
  std::string PathOf(const fs::path& p, bool trailing = false) const {
    // make_preferred turns separators into the native ones, so on Windows the library gets
    // backslashes.
    std::string s = fs::path(p).make_preferred().string();
    if (trailing) s += PathDelim;
    return s;
  }

  testing::TTempFolder FTemp;
  // Declared after FTemp, so members are initialised in an order where FTemp already exists when
  // its Path is taken.
  const fs::path FRoot = FTemp.Path();
};

TEST_F(PathsFolderTest, FolderExists) {
  std::ofstream(FRoot / "file.txt") << "x";
  EXPECT_TRUE(FolderExists(PathOf(FRoot)));
  EXPECT_TRUE(FolderExists(PathOf(FRoot, true)));
  EXPECT_FALSE(FolderExists(PathOf(FRoot / "file.txt")));
  EXPECT_FALSE(FolderExists(PathOf(FRoot / "missing")));
  EXPECT_FALSE(FolderExists(""));
}

TEST_F(PathsFolderTest, ExistingFolderIsLeftAsItIs) {
  const fs::path folder = FRoot / "existing";
  fs::create_directory(folder);
  std::ofstream(folder / "keep.txt") << "x";
  for (bool canCreate : {false, true}) {
    // An existing folder gives 0 whether creation is allowed or not, and its contents are not
    // touched.
    EXPECT_EQ(EnsureFolder(PathOf(folder, true), canCreate), 0) << "CanCreate " << canCreate;
  }
  std::vector<fs::path> entries(fs::directory_iterator(folder), fs::directory_iterator{});
  EXPECT_EQ(entries, std::vector<fs::path>{folder / "keep.txt"});
}

TEST_F(PathsFolderTest, MissingFolderIsNotCreatedWithoutCanCreate) {
  // -1 when the folder is missing and creation is not allowed; nothing is created.
  EXPECT_EQ(EnsureFolder(PathOf(FRoot / "a" / "b", true), false), -1);
  EXPECT_FALSE(fs::exists(FRoot / "a"));
}

TEST_F(PathsFolderTest, MissingParentsAreCreated) {
  for (bool trailing : {true, false}) {
    // Separate subtrees per pass, so the second pass really has to create its folders.
    const fs::path target = FRoot / (trailing ? "t" : "n") / "b" / "c";
    EXPECT_EQ(EnsureFolder(PathOf(target, trailing), true), 0) << "trailing delimiter " << trailing;
    EXPECT_TRUE(fs::is_directory(target)) << "trailing delimiter " << trailing;
  }
}

TEST_F(PathsFolderTest, FolderBelowAFileFailsWithTheSystemCode) {
  std::ofstream(FRoot / "plain") << "x";
  const int code = EnsureFolder(PathOf(FRoot / "plain" / "sub", true), true);
  // Neither 0 nor -1, so the code is the system's error for creating a folder below a regular
  // file.
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1);
  EXPECT_TRUE(fs::is_regular_file(FRoot / "plain"));
}

}  // namespace
}  // namespace qv
