/*
 * Fills a folder object once, from its constructor: the system folders first, then the program's
 * path split into folder, file name, bare name and drive, and finally the kind of drive it runs
 * from. The program is the executable given at construction, or the running one when that was
 * empty.
 */
#include "config/clsSysFolders.h"

#include "platform/FileSystem.h"
#include "platform/System.h"
#include "support/gfPaths.h"
#include "support/gfSystem.h"

namespace qv {

TSysFolders::TSysFolders(std::string executablePath) : FExecutablePath(std::move(executablePath)) {
  // Called here, not by a caller after construction: a folder object is
  // complete once it exists.
  TSysFolders::ReadFolders();
}

void TSysFolders::ReadFolders() {
  FUserStatupDir = GetSystemFolder(TSystemFolder::Startup);
  FCommonStartupDir = GetSystemFolder(TSystemFolder::CommonStartup);
  FUserAppDataDir = GetSystemFolder(TSystemFolder::AppData);
  FCommonAppDataDir = GetSystemFolder(TSystemFolder::CommonAppData);
  FUserMyDocumentsDir = GetSystemFolder(TSystemFolder::Personal);
  FProgramFilesDir = GetSystemFolder(TSystemFolder::ProgramFiles);

  // The running executable is used only when no path was given, so a front end can stand in for
  // another program.
  FThisAppFullPath = FExecutablePath.empty() ? platform::System().ExecutablePath() : FExecutablePath;
  FThisAppExeDir = NormalizeFolderPath(ExtractFilePath(FThisAppFullPath));
  FThisAppExeName = ExtractFileName(FThisAppFullPath);
  FThisAppBareName = ExtractBareFileName(FThisAppExeName);
  FThisAppDrive = ExtractFileDrive(FThisAppFullPath);

  const std::uint32_t driveType = GetPathDriveType(FThisAppFullPath);
  // A CD-ROM drive sets both the removable and the CD-ROM flag.
  FRunningFromRemovableDrive = driveType == platform::dtRemovable || driveType == platform::dtCDROM;
  FRunningFromRemoteDrive = driveType == platform::dtRemote;
  FRunningFromCDROMDrive = driveType == platform::dtCDROM;
}

}  // namespace qv
