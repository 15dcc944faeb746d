// The kernel's mount table (/proc/self/mountinfo): lines that cannot be read
// are skipped; an entry written out again, its fields escaped as the kernel
// escapes them, reads back the same; every mount point is found as its own
// mount.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/posix/MountTable.h"

namespace {

using namespace qv::platform;
using namespace qv::platform::posix;

// Blanks, control characters and the backslash as \ooo; the reader splits
// fields at blanks, tabs and CR.
std::string Escaped(const std::string& Field) {
  std::string Result;
  for (const char c : Field) {
    const auto Byte = static_cast<unsigned char>(c);
    if (Byte <= ' ' || c == '\\') {
      char Code[5];
      std::snprintf(Code, sizeof Code, "\\%03o", Byte);
      Result += Code;
    } else {
      Result += c;
    }
  }
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text = qv::fuzz::Bytes(Data, Size);
  const std::vector<TMountEntry> Mounts = ParseMountInfo(Text);
  for (const TMountEntry& Entry : Mounts) {
    QV_FUZZ_CHECK(!Entry.MountPoint.empty() && Entry.MountPoint.front() == '/');
    QV_FUZZ_CHECK(!Entry.FsType.empty() && !Entry.Source.empty());
    QV_FUZZ_CHECK(UnescapeMountField(Escaped(Entry.Source)) == Entry.Source);

    const std::string Line = "36 35 98:0 / " + Escaped(Entry.MountPoint) + " rw,noatime master:1 - " +
                             Escaped(Entry.FsType) + " " + Escaped(Entry.Source) + " rw,errors=continue";
    TMountEntry Again;
    QV_FUZZ_CHECK(ParseMountInfoLine(Line, Again));
    QV_FUZZ_CHECK(Again.MountPoint == Entry.MountPoint && Again.FsType == Entry.FsType && Again.Source == Entry.Source);

    const TMountEntry* Holder = FindMountFor(Mounts, Entry.MountPoint);
    QV_FUZZ_CHECK(Holder && Holder->MountPoint == Entry.MountPoint);
    const TDriveType Kind = ClassifyMount(Entry, [](const std::string& Device) { return Device.size() % 2 == 0; });
    QV_FUZZ_CHECK(Kind == dtFixed || Kind == dtRemovable || Kind == dtRemote || Kind == dtCDROM || Kind == dtRamDisk);
  }
  // Any path is held by the root mount or a deeper one, when there is a root mount.
  const std::string Path = "/home/user/" + Text.substr(0, 64);
  if (const TMountEntry* Holder = FindMountFor(Mounts, Path)) {
    QV_FUZZ_CHECK(Path.starts_with(Holder->MountPoint));
  }
  return 0;
}
