#pragma once
// What the fuzz targets share: a check that stops the run with a message, and
// a desktop held in memory (files, folders, special folders, an executable
// path, a keyboard layout) so that a reader can be fed from bytes without
// touching the disk, and every run starts from the same state.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "fakes/FakeInput.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/VersionResource.h"

// A property of the code that the input broke: libFuzzer keeps the input as a
// crash, the corpus replay fails.
#define QV_FUZZ_CHECK(Condition) \
  ((Condition) ? static_cast<void>(0) : ::qv::fuzz::CheckFailed(#Condition, __FILE__, __LINE__))

namespace qv::fuzz {

[[noreturn]] inline void CheckFailed(const char* Condition, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", File, Line, Condition);
  std::fflush(stderr);
  std::abort();
}

inline std::string Bytes(const std::uint8_t* Data, std::size_t Size) {
  return Size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(Data), Size);
}

// Files and folders by path; every drive is a fixed disk.
class TMemoryFileSystem : public platform::IFileSystem {
 public:
  std::map<std::string, std::string> Files;
  std::set<std::string> Folders;
  int Writes = 0;

  bool IsDirectory(const std::string& Path) override { return Folders.count(Path) > 0; }
  bool FileExists(const std::string& Path) override { return Files.count(Path) > 0; }
  std::uint32_t CreateFolder(const std::string& Path) override {
    Folders.insert(Path);
    return 0;
  }
  using platform::IFileSystem::ReadFile;
  std::uint32_t ReadFile(const std::string& Path, std::string& Contents, std::size_t MaxSize) override {
    Contents.clear();
    const auto Found = Files.find(Path);
    if (Found == Files.end()) return 2;
    if (Found->second.size() > MaxSize) return platform::FileTooLargeError;
    Contents = Found->second;
    return 0;
  }
  std::vector<std::string> FilesInFolder(const std::string& Folder) override {
    std::vector<std::string> Names;
    for (const auto& [Path, Text] : Files) {
      if (Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 &&
          Path.find('/', Folder.size()) == std::string::npos)
        Names.push_back(Path.substr(Folder.size()));
    }
    return Names;
  }
  std::uint32_t WriteFileAtomic(const std::string& Path, const std::string& Contents) override {
    ++Writes;
    Files[Path] = Contents;
    return 0;
  }
  std::uint32_t DriveType(const std::string&) override { return platform::dtFixed; }
};

// A user's desktop: the program at ExePath, special folders under the home.
class TMemorySystem : public platform::ISystem {
 public:
  std::string ExePath = "/opt/quorvel/quorvel";
  std::map<int, std::string> Folders = {{5, "/home/user/Documents"},
                                        {7, "/home/user/.config/autostart"},
                                        {24, "/etc/xdg/autostart"},
                                        {26, "/home/user/.config"},
                                        {35, "/etc/xdg"},
                                        {38, "/usr/local"}};

  std::string SpecialFolderPath(int Csidl) override {
    const auto Found = Folders.find(Csidl);
    return Found == Folders.end() ? std::string() : Found->second;
  }
  std::string ExecutablePath() override { return ExePath; }
  std::string ReadRegistryString(platform::TRegistryRoot, const std::string&, const std::string&) override {
    return {};
  }
  bool ShellOpen(const platform::TShellOpenRequest&) override { return false; }
  void StartOpenWithForHtml() override {}
  std::uint32_t TickCount() override { return 1000; }
};

// No file carries a version resource.
class TNoVersionResources : public platform::IVersionResources {
 public:
  std::unique_ptr<platform::IVersionBlock> Load(const std::string&) override { return nullptr; }
  bool LastWriteLocalTime(const std::string&, platform::TLocalTime&) override { return false; }
};

// Installs the memory desktop for its lifetime and puts the previous one back.
class TFuzzDesktop {
 public:
  TFuzzDesktop()
      : FPreviousFiles(platform::SetFileSystem(&Files)),
        FPreviousSystem(platform::SetSystem(&System)),
        FPreviousVersions(platform::SetVersionResources(&Versions)) {
    Files.Folders = {"/",     "/home/",       "/home/user/", "/home/user/.config", "/home/user/Documents",
                     "/opt/", "/opt/quorvel/"};
  }
  ~TFuzzDesktop() {
    platform::SetVersionResources(FPreviousVersions);
    platform::SetSystem(FPreviousSystem);
    platform::SetFileSystem(FPreviousFiles);
  }
  TFuzzDesktop(const TFuzzDesktop&) = delete;
  TFuzzDesktop& operator=(const TFuzzDesktop&) = delete;

  TMemoryFileSystem Files;
  TMemorySystem System;
  TNoVersionResources Versions;

 private:
  platform::IFileSystem* FPreviousFiles;
  platform::ISystem* FPreviousSystem;
  platform::IVersionResources* FPreviousVersions;
};

// The key names of a US keyboard, installed for the whole run before anything
// reads the layout: the key-group listing reads it once, on first use.
inline void UseUsKeyboard() {
  static const fakes::TFakeKeyboardLayout Layout([] {
    std::map<int, std::string> Names = fakes::UsPunctuationNames();
    Names.insert({{0x6A, "Num *"},
                  {0x6B, "Num +"},
                  {0x6D, "Num -"},
                  {0x6E, "Num Del"},
                  {0x6F, "Num /"},
                  {0x14, "Caps Lock"},
                  {0x91, "Scroll Lock"},
                  {0x2C, "Print Screen"}});
    return Names;
  }());
}

}  // namespace qv::fuzz
