#pragma once
// Reading the kernel's mount table (/proc/self/mountinfo) and mapping a mount
// onto the drive kinds of the Windows build. Pure functions, so the rules can be
// checked against any table without real mounts.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qv::platform::posix {

struct TMountEntry {
  std::string MountPoint;
  std::string FsType;
  std::string Source;
};

// The kernel writes space, tab, newline and backslash in mount fields as \ooo.
inline std::string UnescapeMountField(std::string_view Field) {
  std::string Result;
  Result.reserve(Field.size());
  const auto IsOctal = [](char c) { return c >= '0' && c <= '7'; };
  for (std::size_t i = 0; i < Field.size(); ++i) {
    if (Field[i] == '\\' && i + 3 < Field.size() && IsOctal(Field[i + 1]) && IsOctal(Field[i + 2]) &&
        IsOctal(Field[i + 3])) {
      const int Value = (Field[i + 1] - '0') * 64 + (Field[i + 2] - '0') * 8 + (Field[i + 3] - '0');
      if (Value <= 0xFF) {
        Result += static_cast<char>(Value);
        i += 3;
        continue;
      }
    }
    Result += Field[i];
  }
  return Result;
}

// One line: "id parent major:minor root mount-point options [optional...] - fstype source super-options".
inline bool ParseMountInfoLine(std::string_view Line, TMountEntry& Entry) {
  std::vector<std::string_view> Fields;
  std::size_t Pos = 0;
  while (Pos < Line.size()) {
    const std::size_t Start = Line.find_first_not_of(" \t\r", Pos);
    if (Start == std::string_view::npos) break;
    std::size_t End = Line.find_first_of(" \t\r", Start);
    if (End == std::string_view::npos) End = Line.size();
    Fields.push_back(Line.substr(Start, End - Start));
    Pos = End;
  }
  if (Fields.size() < 6) return false;
  const auto Separator = std::find(Fields.begin() + 6, Fields.end(), std::string_view("-"));
  if (Separator == Fields.end() || Fields.end() - Separator < 3) return false;
  Entry.MountPoint = UnescapeMountField(Fields[4]);
  Entry.FsType = UnescapeMountField(*(Separator + 1));
  Entry.Source = UnescapeMountField(*(Separator + 2));
  return !Entry.MountPoint.empty() && Entry.MountPoint.front() == '/';
}

// Lines that cannot be read are skipped.
inline std::vector<TMountEntry> ParseMountInfo(std::string_view Text) {
  std::vector<TMountEntry> Result;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    std::size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    TMountEntry Entry;
    if (ParseMountInfoLine(Text.substr(Pos, End - Pos), Entry)) Result.push_back(std::move(Entry));
    Pos = End + 1;
  }
  return Result;
}

inline bool MountPointHolds(std::string_view MountPoint, std::string_view Path) {
  if (Path.substr(0, MountPoint.size()) != MountPoint) return false;
  return Path.size() == MountPoint.size() || MountPoint.back() == '/' || Path[MountPoint.size()] == '/';
}

// The mount holding an absolute, canonical path: the longest mount point that is
// a whole-component prefix of it. Of equal mount points the later one lies on
// top, as the table lists mounts in the order they were made.
inline const TMountEntry* FindMountFor(const std::vector<TMountEntry>& Mounts, std::string_view Path) {
  const TMountEntry* Best = nullptr;
  for (const TMountEntry& Entry : Mounts) {
    if (!MountPointHolds(Entry.MountPoint, Path)) continue;
    if (!Best || Entry.MountPoint.size() >= Best->MountPoint.size()) Best = &Entry;
  }
  return Best;
}

// IsRemovableDevice answers for a source under /dev/ whether its disk is removable.
inline TDriveType ClassifyMount(const TMountEntry& Entry,
                                const std::function<bool(const std::string&)>& IsRemovableDevice) {
  static constexpr std::string_view NetworkTypes[] = {
      "nfs",        "nfs4",  "cifs",       "smb3",        "smbfs",          "ncpfs",     "ncp",
      "afs",        "9p",    "coda",       "ceph",        "glusterfs",      "lustre",    "davfs",
      "fuse.sshfs", "sshfs", "fuse.davfs", "fuse.rclone", "fuse.glusterfs", "fuse.s3fs", "fuse.cephfs"};
  const std::string_view Type = Entry.FsType;
  const std::string_view Source = Entry.Source;
  if (std::find(std::begin(NetworkTypes), std::end(NetworkTypes), Type) != std::end(NetworkTypes)) return dtRemote;
  if (Type == "iso9660" || Type == "udf" || Source.substr(0, 7) == "/dev/sr") return dtCDROM;
  if (Type == "tmpfs" || Type == "ramfs") return dtRamDisk;
  if (Source.substr(0, 5) == "/dev/" && IsRemovableDevice && IsRemovableDevice(Entry.Source)) return dtRemovable;
  return dtFixed;
}

}  // namespace qv::platform::posix
