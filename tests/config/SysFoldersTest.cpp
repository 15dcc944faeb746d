/*
 * Tests TSysFolders against a made-up desktop: special folders and the executable path come from
 * TConfigSystem, the drive kind from TDriveKindFileSystem, and both are installed before a
 * TSysFolders is built so its reads see them. Cases cover normalising folder texts, splitting the
 * executable path into directory, name and bare name, an executable path given to the constructor,
 * and how each drive kind sets the running-from flags.
 */
#include "config/clsSysFolders.h"

#include <gtest/gtest.h>

#include "fakes/FakeConfigDesktop.h"
#include "platform/TargetOS.h"

namespace qv {
namespace {

using fakes::TConfigSystem;
using fakes::TDriveKindFileSystem;

// The platform's path delimiter, so expected paths are built the same way on every target.
constexpr char D = PathDelim;

TEST(SysFolders, ReadsTheSpecialFoldersNormalised) {
  TConfigSystem system;
  TDriveKindFileSystem files;
  const std::string root = std::string("base") + D;
  // Folder texts vary: most lack the trailing delimiter, one has it and one is wrapped in double
  // quotes; each getter must give the folder without quotes and with exactly one trailing
  // delimiter.
  system.Folders = {{7, root + "startup"}, {24, root + "common startup"}, {26, root + "appdata" + D},
                    {35, root + "common"}, {5, "\"" + root + "docs\""},   {38, root + "programs"}};
  system.ExePath = root + "bin" + D + "Quorvel.exe";
  const TSysFolders folders;
  EXPECT_EQ(folders.UserStatupDir(), root + "startup" + D);
  EXPECT_EQ(folders.CommonStartupDir(), root + "common startup" + D);
  EXPECT_EQ(folders.UserAppDataDir(), root + "appdata" + D);
  EXPECT_EQ(folders.CommonAppDataDir(), root + "common" + D);
  EXPECT_EQ(folders.UserMyDocumentsDir(), root + "docs" + D);
  EXPECT_EQ(folders.ProgramFilesDir(), root + "programs" + D);
  EXPECT_EQ(folders.ThisAppFullPath(), root + "bin" + D + "Quorvel.exe");
  EXPECT_EQ(folders.ThisAppExeDir(), root + "bin" + D);
  EXPECT_EQ(folders.ThisAppExeName(), "Quorvel.exe");
  EXPECT_EQ(folders.ThisAppBareName(), "Quorvel");
}

TEST(SysFolders, MissingFoldersStayEmptyAndNamesKeepTheirDots) {
  TConfigSystem system;
  TDriveKindFileSystem files;
  // Only the last extension is dropped for the bare name, so a.b.exe becomes a.b.
  system.ExePath = std::string("x") + D + "a.b.exe";
  const TSysFolders folders;
  EXPECT_EQ(folders.UserAppDataDir(), "");
  EXPECT_EQ(folders.UserMyDocumentsDir(), "");
  EXPECT_EQ(folders.ThisAppBareName(), "a.b");
  EXPECT_EQ(folders.ThisAppExeName(), "a.b.exe");
}

TEST(SysFolders, DriveKindsSetTheRunningFromFlags) {
  TConfigSystem system;
  TDriveKindFileSystem files;
  system.ExePath = std::string("x") + D + "Quorvel.exe";
  struct TCase {
    std::uint32_t Kind;
    bool Removable, Remote, CDROM;
  };
  // A CD-ROM drive counts as removable as well; unknown, no-root, fixed and RAM disk kinds set no
  // flag.
  const TCase cases[] = {
      {platform::dtUnknown, false, false, false},  {platform::dtNoRootDir, false, false, false},
      {platform::dtRemovable, true, false, false}, {platform::dtFixed, false, false, false},
      {platform::dtRemote, false, true, false},    {platform::dtCDROM, true, false, true},
      {platform::dtRamDisk, false, false, false},
  };
  for (const TCase& c : cases) {
    files.Kind = c.Kind;
    // Built after setting this case's kind, so it reads that value.
    const TSysFolders folders;
    EXPECT_EQ(folders.RunningFromRemovableDrive(), c.Removable) << "drive kind " << c.Kind;
    EXPECT_EQ(folders.RunningFromRemoteDrive(), c.Remote) << "drive kind " << c.Kind;
    EXPECT_EQ(folders.RunningFromCDROMDrive(), c.CDROM) << "drive kind " << c.Kind;
  }
}

TEST(SysFolders, AGivenExecutableStandsInForTheRunningOne) {
  TConfigSystem system;
  TDriveKindFileSystem files;
  system.ExePath = std::string("bin") + D + "quorvel-cli";
  // The given path replaces the running one even without an extension, so the bare name is
  // Quorvel, not quorvel-cli.
  const TSysFolders folders(std::string("bin") + D + "Quorvel");
  EXPECT_EQ(folders.ThisAppBareName(), "Quorvel");
  EXPECT_EQ(folders.ThisAppExeDir(), std::string("bin") + D);
}

#ifdef _WIN32
TEST(Win32SysFolders, AProgramOnANetworkShare) {
  TConfigSystem system;
  TDriveKindFileSystem files;
  files.Kind = platform::dtRemote;
  // A UNC path: its drive is the server and share part, and the directory keeps its trailing
  // backslash.
  system.ExePath = "\\\\server\\share\\tools\\quorvel.exe";
  const TSysFolders folders;
  EXPECT_TRUE(folders.RunningFromRemoteDrive());
  EXPECT_FALSE(folders.RunningFromRemovableDrive());
  EXPECT_EQ(folders.ThisAppDrive(), "\\\\server\\share");
  EXPECT_EQ(folders.ThisAppExeDir(), "\\\\server\\share\\tools\\");
  EXPECT_EQ(folders.ThisAppBareName(), "quorvel");
}
#endif

}  // namespace
}  // namespace qv
