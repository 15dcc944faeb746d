#pragma once
// Stand-ins for the system and the file system, for behaviour a real machine
// cannot be made to show (a network share, a shell that refuses a file, a
// folder tree in which nothing exists, not even the root).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace qv::fakes {

class TFakeSystem : public platform::ISystem {
 public:
  std::string FolderPath;  // what every special-folder lookup answers
  std::vector<int> AskedCsidls;
  std::string ExePath;
  std::string RegistryValue;
  std::string AskedRegistry;  // "root|key|value" of the last registry read
  std::optional<std::uint32_t> RegistryNumber;  // what every REG_DWORD read answers
  bool ShellAccepts = false;
  std::vector<platform::TShellOpenRequest> ShellRequests;
  int OpenWithCalls = 0;

  std::string SpecialFolderPath(int csidl) override {
    AskedCsidls.push_back(csidl);
    return FolderPath;
  }
  std::string ExecutablePath() override { return ExePath; }
  std::string ReadRegistryString(platform::TRegistryRoot root, const std::string& keyPath,
                                 const std::string& valueName) override {
    AskedRegistry = std::to_string(root) + "|" + keyPath + "|" + valueName;
    return RegistryValue;
  }
  std::optional<std::uint32_t> ReadRegistryNumber(platform::TRegistryRoot root, const std::string& keyPath,
                                                  const std::string& valueName) override {
    AskedRegistry = std::to_string(root) + "|" + keyPath + "|" + valueName;
    return RegistryNumber;
  }
  bool ShellOpen(const platform::TShellOpenRequest& request) override {
    ShellRequests.push_back(request);
    return ShellAccepts;
  }
  void StartOpenWithForHtml() override { ++OpenWithCalls; }

  std::uint32_t TickCount() override { return 1000; }
};

// A file system holding only the folders in Folders. CreateFolder adds to
// it unless the path is listed in Failing, which answers FailCode instead.
class TFakeFileSystem : public platform::IFileSystem {
 public:
  std::set<std::string> Folders;
  std::set<std::string> Failing;
  std::uint32_t FailCode = 5;
  std::vector<std::string> Created;  // every CreateFolder call, in order
  std::vector<std::string> DriveTypeAsked;
  std::uint32_t DriveTypeAnswer = platform::dtRemote;

  bool IsDirectory(const std::string& path) override { return Folders.count(path) > 0; }
  bool FileExists(const std::string&) override { return false; }
  std::uint32_t CreateFolder(const std::string& path) override {
    Created.push_back(path);
    if (Failing.count(path) > 0) return FailCode;
    Folders.insert(path);
    return 0;
  }
  std::uint32_t ReadFile(const std::string&, std::string&, std::size_t) override { return 2; }
  std::uint32_t WriteFileAtomic(const std::string&, const std::string&) override { return 5; }
  std::vector<std::string> FilesInFolder(const std::string&) override { return {}; }
  std::uint32_t DriveType(const std::string& root) override {
    DriveTypeAsked.push_back(root);
    return DriveTypeAnswer;
  }
};

// Installs a fake for the lifetime of the guard and puts the previous one back.
class TSystemGuard {
 public:
  explicit TSystemGuard(platform::ISystem* fake) : FPrevious(platform::SetSystem(fake)) {}
  ~TSystemGuard() { platform::SetSystem(FPrevious); }
  TSystemGuard(const TSystemGuard&) = delete;
  TSystemGuard& operator=(const TSystemGuard&) = delete;

 private:
  platform::ISystem* FPrevious;
};

class TFileSystemGuard {
 public:
  explicit TFileSystemGuard(platform::IFileSystem* fake) : FPrevious(platform::SetFileSystem(fake)) {}
  ~TFileSystemGuard() { platform::SetFileSystem(FPrevious); }
  TFileSystemGuard(const TFileSystemGuard&) = delete;
  TFileSystemGuard& operator=(const TFileSystemGuard&) = delete;

 private:
  platform::IFileSystem* FPrevious;
};

}  // namespace qv::fakes
