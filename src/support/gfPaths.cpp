#include "support/gfPaths.h"

#include <cctype>

#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/TargetOS.h"
#include "support/SysUtils.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

// A drive-relative name such as C:file.txt starts its file name after the colon.
constexpr const char* FileNameDelimiters = TargetIsWindows ? "\\:" : "/";

std::size_t FileNameStart(const std::string& Path) {
  const std::size_t last = Path.find_last_of(FileNameDelimiters);
  return last == std::string::npos ? 0 : last + 1;
}

// Creates Path and every missing parent. 0 on success, else the system error
// code of the creation that failed.
std::uint32_t ForceFolder(const std::string& Path) {
  if (Path.empty()) throw EFolderError(SCannotCreateDir);
  std::string name = Path;
  if (name.back() == PathDelim) name.pop_back();
  if (name.empty()) return 0;                                       // the root "/"
  if (TargetIsWindows && name == ExtractFileDrive(name)) return 0;  // "C:" or a share
  platform::IFileSystem& fs = platform::FileSystem();
  if (fs.IsDirectory(name)) return 0;
  const std::string parent = ExtractFilePath(name);
  if (parent == name) return 0;
  if (!parent.empty()) {
    if (const std::uint32_t code = ForceFolder(parent); code != 0) return code;
  }
  return fs.CreateFolder(name);
}

}  // namespace

std::string NormalizeFolderPath(const std::string& Path) {
  std::string result = TrimAndUnquote(Path);
  if (result.empty()) return result;
  if (result.back() == '/') {
    result.back() = PathDelim;
  } else if (result.back() != PathDelim) {
    result += PathDelim;
  }
  return result;
}

std::string ExtractFileName(const std::string& Path) { return Path.substr(FileNameStart(Path)); }

std::string ExtractFilePath(const std::string& Path) { return Path.substr(0, FileNameStart(Path)); }

std::string ExtractBareFileName(const std::string& Path) {
  std::string name = ExtractFileName(Path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string ExtractFileDrive(const std::string& Path) {
  if (Path.size() >= 2 && Path[1] == ':' && std::isalpha(static_cast<unsigned char>(Path[0]))) {
    return Path.substr(0, 2);
  }
  if (Path.size() >= 2 && Path[0] == '\\' && Path[1] == '\\') {
    // \\server\share: stop before the backslash that follows the share name.
    // A share-less "\\server\" keeps no trailing backslash either.
    const std::size_t serverEnd = Path.find('\\', 2);
    if (serverEnd == std::string::npos || serverEnd + 1 == Path.size()) return Path.substr(0, serverEnd);
    return Path.substr(0, Path.find('\\', serverEnd + 1));
  }
  return std::string();
}

bool FolderExists(const std::string& Path) { return !Path.empty() && platform::FileSystem().IsDirectory(Path); }

int EnsureFolder(const std::string& Path, bool CanCreate) {
  if (FolderExists(Path)) return 0;
  if (!CanCreate) return -1;
  if (platform::FileSystem().CreateFolder(Path) == 0) return 0;
  return static_cast<int>(ForceFolder(Path));
}

std::uint32_t GetPathDriveType(const std::string& Path) {
  if constexpr (TargetIsWindows) {
    std::string root = ExtractFileDrive(Path);
    if (!root.empty() && root.back() != '\\') root += '\\';
    return platform::FileSystem().DriveType(root);
  } else {
    // The mount table classifies any path, so no root needs to be cut out.
    return platform::FileSystem().DriveType(Path);
  }
}

bool IsRunningFromDevFolder() {
  if constexpr (TargetIsWindows) {
    return StrStartsWith(platform::System().ExecutablePath(), "e:\\dev\\", false);
  } else {
    return false;
  }
}

}  // namespace qv
