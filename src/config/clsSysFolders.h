#pragma once
// The system folders and the facts about the program's own location that the
// application configuration decides its folders from. Read once, at creation.

#include <string>

namespace qv {

class TSysFolders {
 public:
  // executablePath names the program whose folder and name identify the
  // application; empty means the running executable.
  explicit TSysFolders(std::string executablePath = {});
  virtual ~TSysFolders() = default;

  const std::string& CommonStartupDir() const { return FCommonStartupDir; }
  const std::string& UserStatupDir() const { return FUserStatupDir; }
  const std::string& UserAppDataDir() const { return FUserAppDataDir; }
  const std::string& CommonAppDataDir() const { return FCommonAppDataDir; }
  const std::string& UserMyDocumentsDir() const { return FUserMyDocumentsDir; }
  const std::string& ProgramFilesDir() const { return FProgramFilesDir; }
  const std::string& ThisAppDrive() const { return FThisAppDrive; }
  const std::string& ThisAppExeName() const { return FThisAppExeName; }
  const std::string& ThisAppFullPath() const { return FThisAppFullPath; }
  const std::string& ThisAppExeDir() const { return FThisAppExeDir; }
  const std::string& ThisAppBareName() const { return FThisAppBareName; }
  bool RunningFromRemovableDrive() const { return FRunningFromRemovableDrive; }
  bool RunningFromRemoteDrive() const { return FRunningFromRemoteDrive; }
  bool RunningFromCDROMDrive() const { return FRunningFromCDROMDrive; }

 protected:
  virtual void ReadFolders();

 private:
  std::string FExecutablePath;
  std::string FCommonStartupDir;
  std::string FUserStatupDir;
  std::string FUserAppDataDir;
  std::string FCommonAppDataDir;
  std::string FUserMyDocumentsDir;
  std::string FProgramFilesDir;
  std::string FThisAppDrive;
  std::string FThisAppExeName;
  std::string FThisAppFullPath;
  std::string FThisAppExeDir;
  std::string FThisAppBareName;
  bool FRunningFromRemovableDrive = false;
  bool FRunningFromRemoteDrive = false;
  bool FRunningFromCDROMDrive = false;
};

}  // namespace qv
