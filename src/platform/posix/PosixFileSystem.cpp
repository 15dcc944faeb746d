#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/TempSiblings.h"
#include "platform/posix/MountTable.h"

namespace qv::platform {

const std::uint32_t FileTooLargeError = EFBIG;
const std::uint32_t NotAFileError = ENODEV;

namespace {

using posix::ClassifyMount;
using posix::FindMountFor;
using posix::ParseMountInfo;

std::uint32_t LastError() { return static_cast<std::uint32_t>(errno); }

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::uint32_t ReadWholeFile(const std::string& Path, std::string& Contents,
                            std::size_t MaxSize = std::numeric_limits<std::size_t>::max()) {
  Contents.clear();
  // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) {
    const std::uint32_t Error = LastError();
    struct stat Info;
    // A socket cannot be opened at all.
    const bool Special = stat(Path.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode) && !S_ISDIR(Info.st_mode);
    return Special ? NotAFileError : Error;
  }
  const auto Fail = [&](std::uint32_t Error) {
    close(Fd);
    Contents.clear();
    return Error;
  };
  struct stat Info;
  if (fstat(Fd, &Info) != 0) return Fail(LastError());
  if (S_ISDIR(Info.st_mode)) return Fail(EISDIR);
  // A pipe or a device (/dev/zero, a terminal) may block or never end.
  if (!S_ISREG(Info.st_mode)) return Fail(NotAFileError);
  if (Info.st_size > 0) {
    if (static_cast<std::uintmax_t>(Info.st_size) > MaxSize) return Fail(EFBIG);
    Contents.reserve(static_cast<std::size_t>(Info.st_size));
  }
  // Files under /proc report no size, so read until the end whatever fstat said.
  char Buffer[65536];
  for (;;) {
    const ssize_t Count = read(Fd, Buffer, sizeof Buffer);
    if (Count == 0) break;
    if (Count < 0) {
      if (errno == EINTR) continue;
      return Fail(LastError());
    }
    if (static_cast<std::size_t>(Count) > MaxSize - Contents.size()) return Fail(EFBIG);
    Contents.append(Buffer, static_cast<std::size_t>(Count));
  }
  close(Fd);
  return 0;
}

std::uint32_t WriteAll(int Fd, const std::string& Contents) {
  std::size_t Done = 0;
  while (Done < Contents.size()) {
    const ssize_t Count = write(Fd, Contents.data() + Done, Contents.size() - Done);
    if (Count < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    Done += static_cast<std::size_t>(Count);
  }
  return 0;
}

// Creates a new, uniquely named file beside Path; its mode passes through the umask.
int CreateSiblingTemp(const std::string& Path, std::string& TempPath) {
  static std::atomic<unsigned> Counter{0};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempPath = Path + std::string(TempSiblingMark) + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    const int Fd = open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary files that saves of Path left behind when they were
// killed. Those of a process that still runs may be a save under way.
void RemoveLeftoverTemps(const std::string& Path) {
  const std::string Folder = FolderOf(Path);
  const std::string Prefix = Path.substr(Path.rfind('/') + 1) + std::string(TempSiblingMark);
  const std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Folder.c_str()), closedir);
  if (!Dir) return;
  while (const dirent* Entry = readdir(Dir.get())) {
    const std::string_view Name(Entry->d_name);
    if (Name.substr(0, Prefix.size()) != Prefix) continue;
    const std::optional<unsigned long> Owner = TempSiblingOwner(Name.substr(Prefix.size()));
    if (!Owner || *Owner == static_cast<unsigned long>(getpid())) continue;
    const pid_t Pid = static_cast<pid_t>(*Owner);
    if (Pid <= 0 || static_cast<unsigned long>(Pid) != *Owner) continue;
    if (kill(Pid, 0) == 0 || errno != ESRCH) continue;
    unlink((Folder + "/" + std::string(Name)).c_str());
  }
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder;
// the new contents are in place by then, so that is no failure of the write.
void SyncFolder(const std::string& Folder) {
  const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  fsync(Fd);
  close(Fd);
}

// A partition's removable flag lives on its parent disk.
bool IsRemovableBlockDevice(const std::string& Source) {
  std::unique_ptr<char, decltype(&free)> Real(realpath(Source.c_str(), nullptr), &free);
  if (!Real) return false;
  const std::string Device(Real.get());
  std::string Folder = "/sys/class/block/" + Device.substr(Device.rfind('/') + 1);
  struct stat Info;
  if (stat((Folder + "/partition").c_str(), &Info) == 0) Folder += "/..";
  std::string Flag;
  return ReadWholeFile(Folder + "/removable", Flag) == 0 && !Flag.empty() && Flag[0] == '1';
}

class TPosixFileSystem final : public IFileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat Info;
    return stat(path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
  }

  bool FileExists(const std::string& path) override {
    struct stat Info;
    return stat(path.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
  }

  std::uint32_t CreateFolder(const std::string& path) override {
    return mkdir(path.c_str(), 0777) == 0 ? 0 : LastError();
  }

  std::uint32_t ReadFile(const std::string& path, std::string& contents, std::size_t maxSize) override {
    return ReadWholeFile(path, contents, maxSize);
  }

  std::uint32_t WriteFileAtomic(const std::string& path, const std::string& contents) override {
    if (path.empty()) return ENOENT;
    struct stat Old;
    const bool HadOld = stat(path.c_str(), &Old) == 0 && S_ISREG(Old.st_mode);
    std::string TempPath;
    const int Fd = CreateSiblingTemp(path, TempPath);
    if (Fd < 0) return LastError();
    std::uint32_t Error = WriteAll(Fd, contents);
    if (!Error && HadOld && fchmod(Fd, Old.st_mode & 0777) != 0) Error = LastError();
    if (!Error && fsync(Fd) != 0) Error = LastError();
    if (close(Fd) != 0 && !Error) Error = LastError();
    if (!Error && rename(TempPath.c_str(), path.c_str()) != 0) Error = LastError();
    if (Error) {
      unlink(TempPath.c_str());
      return Error;
    }
    SyncFolder(FolderOf(path));
    RemoveLeftoverTemps(path);
    return 0;
  }

  std::vector<std::string> FilesInFolder(const std::string& folder) override {
    std::vector<std::string> Names;
    const std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(folder.c_str()), closedir);
    if (!Dir) return Names;
    const std::string Prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* Entry = readdir(Dir.get())) {
      struct stat Info {};
      if (stat((Prefix + Entry->d_name).c_str(), &Info) == 0 && S_ISREG(Info.st_mode))
        Names.emplace_back(Entry->d_name);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  std::uint32_t DriveType(const std::string& root) override {
    std::unique_ptr<char, decltype(&free)> Real(realpath(root.c_str(), nullptr), &free);
    if (!Real) return dtNoRootDir;
    std::string Table;
    if (ReadWholeFile("/proc/self/mountinfo", Table) != 0) return dtUnknown;
    const std::vector<posix::TMountEntry> Mounts = ParseMountInfo(Table);
    const posix::TMountEntry* Mount = FindMountFor(Mounts, Real.get());
    return Mount ? ClassifyMount(*Mount, IsRemovableBlockDevice) : dtUnknown;
  }
};

}  // namespace

IFileSystem& NativeFileSystem() {
  static TPosixFileSystem Instance;
  return Instance;
}

}  // namespace qv::platform
