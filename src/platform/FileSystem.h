#pragma once
// The file system as the core sees it: UTF-8 paths in, system error codes out.
// The native implementation is chosen by the build; tests may install a fake.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qv::platform {

// Drive kinds with the values GetDriveTypeW reports; the POSIX side classifies
// mounts onto the same values.
enum TDriveType : std::uint32_t {
  dtUnknown = 0,
  dtNoRootDir = 1,
  dtRemovable = 2,
  dtFixed = 3,
  dtRemote = 4,
  dtCDROM = 5,
  dtRamDisk = 6,
};

// The system error code of ReadFile for a file over its size limit.
extern const std::uint32_t FileTooLargeError;
// The error code of ReadFile for something that is no regular file: a pipe,
// a socket or a device, which could block or never end.
extern const std::uint32_t NotAFileError;

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  virtual bool IsDirectory(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Creates one folder (not its parents). 0 on success, else the system error code.
  virtual std::uint32_t CreateFolder(const std::string& path) = 0;
  // Reads the whole file as bytes. 0 on success, else the system error code.
  std::uint32_t ReadFile(const std::string& path, std::string& contents) {
    return ReadFile(path, contents, std::numeric_limits<std::size_t>::max());
  }
  // The same for a file of at most maxSize bytes: a larger one is not read in
  // full and gives FileTooLargeError, with contents empty. Only regular files
  // are read: anything else gives NotAFileError at once, without waiting.
  virtual std::uint32_t ReadFile(const std::string& path, std::string& contents, std::size_t maxSize) = 0;
  // Replaces the file's contents so that readers see either the old or the new
  // bytes, never a mix: write a sibling temporary file, then rename it over the
  // target. 0 on success, else the system error code; on failure the old file
  // is untouched and no temporary file is left behind.
  virtual std::uint32_t WriteFileAtomic(const std::string& path, const std::string& contents) = 0;
  // The names of the files (not folders) in a folder, sorted; empty when it
  // cannot be listed.
  virtual std::vector<std::string> FilesInFolder(const std::string& folder) = 0;
  // Kind of drive that holds the given root (Windows: "C:\", "\\server\share\";
  // POSIX: any path, classified by the mount that holds it).
  virtual std::uint32_t DriveType(const std::string& root) = 0;
};

// Why ReadFile failed, in words for a note: the system's message, or what
// kind of thing stands where a file was expected.
std::string ReadFileErrorText(std::uint32_t error);

// The file system in use: the native one unless a test installed another.
IFileSystem& FileSystem();
// Installs a replacement (nullptr restores the native one). Returns the previous one.
IFileSystem* SetFileSystem(IFileSystem* replacement);
// The build's own implementation.
IFileSystem& NativeFileSystem();

}  // namespace qv::platform
