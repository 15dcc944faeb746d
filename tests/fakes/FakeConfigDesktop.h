/*
 * Two fakes that each register as the active platform service at construction and restore the
 * previous one at destruction, so a test declares them before building the code under test and
 * they must end in reverse order. TConfigSystem answers folder, executable and registry reads from
 * values the test fills in, giving an empty string for anything missing. TDriveKindFileSystem
 * passes every file operation to the native file system and answers only DriveType itself, from
 * its Kind field.
 */
#pragma once
// A desktop made up for the configuration tests: special folders inside a
// temporary folder, an executable path and registry values chosen by the test,
// and the real file system except for the drive kind, which the test sets.

#include <map>
#include <string>

#include "common/TempFolder.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "support/gfSystem.h"

namespace qv::fakes {

class TConfigSystem : public platform::ISystem {
 public:
  // Keeps the service it replaces so the destructor can put it back.
  TConfigSystem() { FPrevious = platform::SetSystem(this); }
  ~TConfigSystem() override { platform::SetSystem(FPrevious); }

  std::map<int, std::string> Folders;  // by CSIDL
  std::string ExePath;
  std::map<std::string, std::string> Registry;  // "key|value" -> data

  // An unknown CSIDL gives an empty string, which the folder tests expect to stay empty.
  std::string SpecialFolderPath(int csidl) override {
    const auto found = Folders.find(csidl);
    return found == Folders.end() ? std::string() : found->second;
  }
  std::string ExecutablePath() override { return ExePath; }
  std::string ReadRegistryString(platform::TRegistryRoot, const std::string& keyPath,
                                 const std::string& valueName) override {
    // The registry root is ignored; the lookup joins key path and value name with a bar.
    const auto found = Registry.find(keyPath + "|" + valueName);
    return found == Registry.end() ? std::string() : found->second;
  }
  // Shell opening always reports failure, and Open With does nothing.
  bool ShellOpen(const platform::TShellOpenRequest&) override { return false; }
  void StartOpenWithForHtml() override {}
  std::uint32_t TickCount() override { return 4242; }

 private:
  platform::ISystem* FPrevious;
};

class TDriveKindFileSystem : public platform::IFileSystem {
 public:
  TDriveKindFileSystem() { FPrevious = platform::SetFileSystem(this); }
  ~TDriveKindFileSystem() override { platform::SetFileSystem(FPrevious); }

  // Defaults to a fixed drive, which sets none of the running-from flags.
  std::uint32_t Kind = platform::dtFixed;

  bool IsDirectory(const std::string& path) override { return Native().IsDirectory(path); }
  bool FileExists(const std::string& path) override { return Native().FileExists(path); }
  std::uint32_t CreateFolder(const std::string& path) override { return Native().CreateFolder(path); }
  std::uint32_t ReadFile(const std::string& path, std::string& contents, std::size_t maxSize) override {
    return Native().ReadFile(path, contents, maxSize);
  }
  std::uint32_t WriteFileAtomic(const std::string& path, const std::string& contents) override {
    return Native().WriteFileAtomic(path, contents);
  }
  std::vector<std::string> FilesInFolder(const std::string& folder) override { return Native().FilesInFolder(folder); }
  // Every path reports the same kind, whatever its drive.
  std::uint32_t DriveType(const std::string&) override { return Kind; }

 private:
  static platform::IFileSystem& Native() { return platform::NativeFileSystem(); }
  platform::IFileSystem* FPrevious;
};

}  // namespace qv::fakes
