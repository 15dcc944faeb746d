/*
 * Tests the file-system interface returned by NativeFileSystem, with each case working inside a
 * fresh temporary folder. It covers telling files from folders, listing a folder's files, creating
 * a folder one level deep, and reading only regular files up to a byte limit. It also covers
 * writing through a temporary file that is renamed over the target, clearing temporaries left by
 * killed saves, and classifying the drive that holds a path. Failures come back as nonzero codes,
 * not exceptions. On POSIX it also tests parsing mountinfo lines, finding the mount for a path and
 * mapping a mount to a drive kind.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/TempFolder.h"
#include "common/Unprivileged.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/posix/MountTable.h"
#endif

namespace qv::platform {
namespace {

using qv::testing::EntryNames;
using qv::testing::ReadBytes;
using qv::testing::TTempFolder;
using qv::testing::WriteBytes;

// Each test gets its own TTempFolder, while Files refers to the one native implementation.
class FileSystemTest : public ::testing::Test {
 protected:
  IFileSystem& Files = NativeFileSystem();
  TTempFolder Temp;
};

TEST_F(FileSystemTest, TellsFilesFromFolders) {
  std::filesystem::create_directory(Temp / "folder");
  WriteBytes(Temp / "file.ini", "x");
  struct TCase {
    std::string Path;
    bool IsDirectory;
    bool FileExists;
  };
  // A path under a missing folder and the empty string both answer false to both questions.
  const TCase Cases[] = {
      {Temp.Text("folder"), true, false},
      {Temp.Text("file.ini"), false, true},
      {Temp.Text("missing"), false, false},
      {Temp.Text("missing") + static_cast<char>(std::filesystem::path::preferred_separator) + "child", false, false},
      {"", false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    EXPECT_EQ(Files.IsDirectory(Case.Path), Case.IsDirectory);
    EXPECT_EQ(Files.FileExists(Case.Path), Case.FileExists);
  }
  // The files of a folder by name, in order, without its folders.
  WriteBytes(Temp / "folder" / "b.conf", "x");
  // A non-ASCII name is built from UTF-8 so the listing's text encoding can be checked.
  WriteBytes(Temp / "folder" / std::filesystem::path(u8"a \u00e9.conf"), "x");
  std::filesystem::create_directory(Temp / "folder" / "c");
  // Names come back sorted and as UTF-8 bytes, and the subfolder c is left out.
  EXPECT_EQ(Files.FilesInFolder(Temp.Text("folder")), (std::vector<std::string>{"a \xC3\xA9.conf", "b.conf"}));
  // A missing folder, or a path that names a file, gives an empty list rather than an error code.
  EXPECT_TRUE(Files.FilesInFolder(Temp.Text("missing")).empty());
  EXPECT_TRUE(Files.FilesInFolder(Temp.Text("file.ini")).empty());
}

TEST_F(FileSystemTest, CreateFolderMakesOneLevelAndReportsErrors) {
  const std::string Folder = Temp.Text("new");
  // Zero means success; creating a folder that already exists reports an error.
  EXPECT_EQ(Files.CreateFolder(Folder), 0u);
  EXPECT_TRUE(Files.IsDirectory(Folder));
  EXPECT_NE(Files.CreateFolder(Folder), 0u) << "already exists";

  const auto Deep = Temp / "missing" / "child";
  // Only one level is made: with its parent missing the call fails and creates nothing.
  EXPECT_NE(Files.CreateFolder(qv::testing::PathText(Deep)), 0u);
  EXPECT_FALSE(std::filesystem::exists(Temp / "missing"));
}

TEST_F(FileSystemTest, ReadFileGivesExactBytes) {
  // The length is given so the embedded NUL is kept. A byte order mark, CR LF, a lone CR and 0xFF
  // must all come back unchanged.
  std::string Bytes("\xEF\xBB\xBF[A]\r\nk=\0\xFF\r\n\r", 14);
  Bytes += std::string(200000, 'z');  // more than one read's worth
  WriteBytes(Temp / "data", Bytes);
  // Read is preset to show that it is replaced, not appended to.
  std::string Read = "stale";
  EXPECT_EQ(Files.ReadFile(Temp.Text("data"), Read), 0u);
  EXPECT_EQ(Read, Bytes);

  WriteBytes(Temp / "empty", "");
  EXPECT_EQ(Files.ReadFile(Temp.Text("empty"), Read), 0u);
  EXPECT_EQ(Read, "");

  // A missing file and a folder both fail and leave Read empty.
  for (const std::string& Bad : {Temp.Text("missing"), qv::testing::PathText(Temp.Path())}) {
    SCOPED_TRACE(Bad);
    Read = "stale";
    EXPECT_NE(Files.ReadFile(Bad, Read), 0u);
    EXPECT_EQ(Read, "");
  }
}

TEST_F(FileSystemTest, ReadFileRefusesAFileOverItsLimit) {
  WriteBytes(Temp / "data", std::string(100000, 'z'));
  std::string Read;
  // The limit is inclusive: a file of exactly 100000 bytes is read. With a limit one lower,
  // FileTooLargeError is returned and Read is emptied.
  EXPECT_EQ(Files.ReadFile(Temp.Text("data"), Read, 100000), 0u);
  EXPECT_EQ(Read.size(), 100000u);
  Read = "stale";
  EXPECT_EQ(Files.ReadFile(Temp.Text("data"), Read, 99999), FileTooLargeError);
  EXPECT_EQ(Read, "");
#ifndef _WIN32
  // A file that tells no size is cut off as it is read.
  EXPECT_EQ(Files.ReadFile("/proc/self/mountinfo", Read, 10), FileTooLargeError);
  EXPECT_EQ(Read, "");
#endif
}

// Only regular files are read: a pipe would wait for a writer for ever, a
// device may never end. Each is refused at once.
TEST_F(FileSystemTest, ReadFileRefusesWhatIsNoRegularFile) {
  // Special files that must be refused with NotAFileError instead of being opened and read.
  std::vector<std::string> specials;
#ifdef _WIN32
  specials.push_back("NUL");
#else
  const std::string pipe = Temp.Text("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string socketPath = Temp.Text("socket");
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // At most the buffer size minus one is copied, so the zero-initialised address keeps its
  // terminating NUL.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing the socket leaves its file on disk, and that file is what ReadFile is given.
  close(fd);
  specials = {pipe, socketPath, "/dev/zero", "/dev/null"};
#endif
  for (const std::string& path : specials) {
    std::string Read = "stale";
    // Each special file is refused with NotAFileError, and Read is left empty.
    EXPECT_EQ(Files.ReadFile(path, Read), NotAFileError) << path;
    EXPECT_EQ(Read, "") << path;
  }
  EXPECT_EQ(ReadFileErrorText(NotAFileError), "it is not a regular file (a pipe, socket or device)");
}

TEST_F(FileSystemTest, WriteFileAtomicReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string Target = Temp.Text("target.ini");
  // New file, longer, shorter, empty.
  for (const std::string& Contents :
       {std::string("[A]\nk=1\n"), std::string(100000, 'q'), std::string("x"), std::string()}) {
    // The four contents cover a new file, a longer one, a shorter one and an empty one. After each
    // write only target.ini is left, so the temporary was renamed, not left behind.
    SCOPED_TRACE(Contents.size());
    ASSERT_EQ(Files.WriteFileAtomic(Target, Contents), 0u);
    EXPECT_EQ(ReadBytes(Temp / "target.ini"), Contents);
    EXPECT_EQ(EntryNames(Temp.Path()), std::set<std::string>{"target.ini"});
  }
}

// A save killed between writing its temporary file and renaming it leaves the
// temporary behind; the next save of the same file removes what such saves
// left, and nothing else: not another file's, not a running process's, not
// one of another save of this process.
TEST_F(FileSystemTest, ASaveRemovesWhatKilledSavesOfTheSameFileLeftBehind) {
#ifdef _WIN32
  // On Windows the running process and this process are the same, so both names use one id.
  const std::string running = std::to_string(GetCurrentProcessId());
  const std::string own = running;
#else
  // On POSIX the parent process is certain to be alive, and the process's own id stands for
  // another save in this process.
  const std::string running = std::to_string(getppid());
  const std::string own = std::to_string(getpid());
#endif
  // Far above any process id the system hands out.
  const std::string gone = "999999999";
  // Kept names: a live process's temporary, another file's temporary, and names that do not fit
  // "<name>.~<id>-<n>" (non-numeric, empty or too many parts, or no counter). The process's own
  // temporary is kept too.
  const std::set<std::string> kept = {
      "target.ini",      "target.ini.~" + running + "-3", "other.ini.~" + gone + "-0",    "target.ini.bak",
      "target.ini.~x-1", "target.ini.~" + gone,           "target.ini.~" + gone + "-1-2", "target.ini.~-1",
      "target.ini.~" + own + "-99"};
  // Only temporaries of this target whose process is gone are removed, whatever their counter.
  const std::set<std::string> leftovers = {"target.ini.~" + gone + "-0", "target.ini.~" + gone + "-17"};
  for (const std::set<std::string>* names : {&kept, &leftovers}) {
    for (const std::string& name : *names) WriteBytes(Temp / name, "left");
  }
  ASSERT_EQ(Files.WriteFileAtomic(Temp.Text("target.ini"), "[A]\n"), 0u);
  EXPECT_EQ(EntryNames(Temp.Path()), kept);
  EXPECT_EQ(ReadBytes(Temp / "target.ini"), "[A]\n");
}

#ifndef _WIN32
// A process of another user cannot be signalled (EPERM), but it runs: its
// temporary file may be a save under way, and stays.
TEST_F(FileSystemTest, PosixASaveKeepsTheTemporaryOfAnotherUsersRunningProcess) {
  // Process 1 always runs; the save below runs as a user other than its owner.
  struct stat Init {};
  ASSERT_EQ(stat("/proc/1", &Init), 0);
  // The folder is opened to all users so the unprivileged child can write in it.
  std::filesystem::permissions(Temp.Path(), std::filesystem::perms::all);
  const std::string theirs = "target.ini.~1-0";
  WriteBytes(Temp / theirs, "left");
  WriteBytes(Temp / "target.ini.~999999999-0", "left");
  const std::string target = Temp.Text("target.ini");
  // The lambda runs as another user and its return value becomes the status; 104 means the child
  // still owns process 1, and the test is skipped.
  const int status = testing::RunUnprivileged([&] {
    if (getuid() == Init.st_uid) return 104;
    return Files.WriteFileAtomic(target, "[A]\n") == 0 ? 0 : 1;
  });
  if (status == 104) GTEST_SKIP() << "process 1 belongs to the user who runs the test";
  ASSERT_EQ(status, 0);
  // Process 1 answers EPERM and so counts as running, and its temporary stays. The dead id's
  // temporary is removed.
  EXPECT_EQ(EntryNames(Temp.Path()), (std::set<std::string>{"target.ini", theirs}));
}
#endif

TEST_F(FileSystemTest, FailedWriteLeavesEverythingAsItWas) {
  // A folder in the target's place: the temporary is written, then cannot be renamed.
  std::filesystem::create_directory(Temp / "taken");
  // A file inside the folder shows that the folder was neither replaced nor emptied.
  WriteBytes(Temp / "taken" / "inside", "keep");
  EXPECT_NE(Files.WriteFileAtomic(Temp.Text("taken"), "new"), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(Temp / "taken"));
  EXPECT_EQ(ReadBytes(Temp / "taken" / "inside"), "keep");
  EXPECT_EQ(EntryNames(Temp.Path()), std::set<std::string>{"taken"});

  // A folder that does not exist is not created.
  EXPECT_NE(Files.WriteFileAtomic(qv::testing::PathText(Temp / "missing" / "a.ini"), "new"), 0u);
  // A write under a missing folder fails without creating the folder or any temporary.
  EXPECT_EQ(EntryNames(Temp.Path()), std::set<std::string>{"taken"});
}

#ifdef _WIN32

TEST_F(FileSystemTest, Win32WriteOverAFileOpenElsewhereFailsAndKeepsIt) {
  const std::filesystem::path Target = Temp / "locked.ini";
  WriteBytes(Target, "old contents");
  // Without sharing nobody may touch it; shared for reading it may be read but not replaced.
  for (const DWORD ShareMode : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    // With no sharing, or sharing for reading only, the replace fails, the old contents stay, and
    // no temporary remains.
    SCOPED_TRACE(ShareMode);
    const HANDLE Holder =
        CreateFileW(Target.c_str(), GENERIC_READ, ShareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Holder, INVALID_HANDLE_VALUE);
    EXPECT_NE(Files.WriteFileAtomic(qv::testing::PathText(Target), "new contents"), 0u);
    CloseHandle(Holder);
    EXPECT_EQ(ReadBytes(Target), "old contents");
    EXPECT_EQ(EntryNames(Temp.Path()), std::set<std::string>{"locked.ini"});
  }
}

TEST(Win32FileSystemTest, DriveTypeReportsWhatTheSystemKnowsOfARoot) {
  // C: is expected to be fixed. The loop looks from Z downward for one unused letter, expects
  // dtNoRootDir for it, and stops; if every letter is used, only C: is checked.
  EXPECT_EQ(NativeFileSystem().DriveType("C:\\"), dtFixed);
  const DWORD Used = GetLogicalDrives();
  for (char Letter = 'Z'; Letter >= 'D'; --Letter) {
    // Bit 0 of the mask stands for A:, so D: is bit 3.
    if (Used & (1u << (Letter - 'A'))) continue;
    EXPECT_EQ(NativeFileSystem().DriveType(std::string(1, Letter) + ":\\"), dtNoRootDir) << Letter;
    return;
  }
}

#else

TEST_F(FileSystemTest, PosixWriteKeepsPermissionBitsAndNewFilesFollowTheUmask) {
  // The umask can only be read by setting it, so it is set and then put back.
  const mode_t Mask = umask(022);
  umask(Mask);
  const std::string Fresh = Temp.Text("fresh.ini");
  ASSERT_EQ(Files.WriteFileAtomic(Fresh, "a"), 0u);
  struct stat Info;
  ASSERT_EQ(stat(Fresh.c_str(), &Info), 0);
  // A new file gets 0666 less the umask; for example, a umask of 022 gives 0644.
  EXPECT_EQ(Info.st_mode & 0777, 0666 & ~Mask);

  const std::string Private = Temp.Text("private.ini");
  WriteBytes(Temp / "private.ini", "old");
  ASSERT_EQ(chmod(Private.c_str(), 0640), 0);
  ASSERT_EQ(Files.WriteFileAtomic(Private, "new"), 0u);
  ASSERT_EQ(stat(Private.c_str(), &Info), 0);
  // Replacing an existing file keeps its 0640 bits rather than taking them from the umask.
  EXPECT_EQ(Info.st_mode & 0777, 0640u);
}

// The kind of the mount is checked against the file system's own magic number.
TEST_F(FileSystemTest, PosixDriveTypeClassifiesTheMountHoldingAPath) {
  // A missing path and the empty string both give dtNoRootDir.
  EXPECT_EQ(Files.DriveType(Temp.Text("missing")), dtNoRootDir);
  EXPECT_EQ(Files.DriveType(""), dtNoRootDir);
  for (const std::string& Path : {qv::testing::PathText(Temp.Path()), std::string("/dev/shm"), std::string("/")}) {
    struct statfs Info;
    if (statfs(Path.c_str(), &Info) != 0) continue;
    const bool InMemory = Info.f_type == TMPFS_MAGIC || Info.f_type == RAMFS_MAGIC;
    const bool Local = InMemory || Info.f_type == EXT4_SUPER_MAGIC || Info.f_type == OVERLAYFS_SUPER_MAGIC ||
                       Info.f_type == BTRFS_SUPER_MAGIC || Info.f_type == XFS_SUPER_MAGIC;
    // Only file systems whose expected kind is known here are checked; any others are skipped.
    if (!Local) continue;  // network or removable disks are not what this machine is built with
    EXPECT_EQ(Files.DriveType(Path), InMemory ? dtRamDisk : dtFixed) << Path;
  }
}

TEST(PosixMountTable, ParsesMountInfoLines) {
  struct TCase {
    std::string Line;
    bool Valid;
    posix::TMountEntry Expected;
  };
  // The mount point is the fifth field, and the file system type and source are the two fields
  // after the lone "-". Optional tags of any number come before the "-". The escapes \040, \011
  // and \134 become a space, a tab and a backslash, while an incomplete escape such as \04 stays
  // as written. A line with no "-", or with no source after it, is invalid.
  const TCase Cases[] = {
      {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue",
       true,
       {"/mnt2", "ext3", "/dev/root"}},
      {"30 22 0:26 / /dev/shm rw,nosuid,nodev - tmpfs tmpfs rw", true, {"/dev/shm", "tmpfs", "tmpfs"}},
      {"41 22 0:35 / /srv/nfs rw shared:5 master:2 propagate_from:1 - nfs4 server:/export rw",
       true,
       {"/srv/nfs", "nfs4", "server:/export"}},
      {"40 22 8:17 / /media/user/My\\040Disk\\011x\\134y rw shared:9 - vfat /dev/sdb1 rw",
       true,
       {"/media/user/My Disk\tx\\y", "vfat", "/dev/sdb1"}},
      {"42 22 8:1 / /odd\\04 rw - ext4 /dev/sda1 rw", true, {"/odd\\04", "ext4", "/dev/sda1"}},
      {"", false, {}},
      {"garbage", false, {}},
      {"1 2 3:4 / /x rw shared:1", false, {}},
      {"1 2 3:4 / /x rw - ext4", false, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    posix::TMountEntry Entry;
    ASSERT_EQ(posix::ParseMountInfoLine(Case.Line, Entry), Case.Valid);
    if (!Case.Valid) continue;
    EXPECT_EQ(Entry.MountPoint, Case.Expected.MountPoint);
    EXPECT_EQ(Entry.FsType, Case.Expected.FsType);
    EXPECT_EQ(Entry.Source, Case.Expected.Source);
  }
}

TEST(PosixMountTable, FindsTheLongestMountPointOnWholeComponents) {
  // The malformed line is skipped, so six lines give five entries, and the last line has no line
  // end.
  const std::vector<posix::TMountEntry> Mounts = posix::ParseMountInfo(
      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "2 1 8:2 / /mnt/data rw - ext4 /dev/sda2 rw\n"
      "not a mount line\n"
      "3 2 8:3 / /mnt/data/sub rw - ext4 /dev/sda3 rw\n"
      "4 1 0:40 / /media/user/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "5 1 0:41 / /mnt/data rw - tmpfs tmpfs rw");  // mounted on top, no line end
  ASSERT_EQ(Mounts.size(), 5u);
  struct TCase {
    const char* Path;
    const char* Source;
  };
  // Matches go by whole path components, so /mnt/data2 is not under /mnt/data. The later tmpfs
  // mount on /mnt/data wins over the earlier one, and /media/user/My is not inside "My Disk".
  const TCase Cases[] = {
      {"/", "/dev/sda1"},
      {"/home/user", "/dev/sda1"},
      {"/mnt/data2/x", "/dev/sda1"},
      {"/mnt/data", "tmpfs"},
      {"/mnt/data/file", "tmpfs"},
      {"/mnt/data/sub", "/dev/sda3"},
      {"/mnt/data/sub/deeper/file", "/dev/sda3"},
      {"/media/user/My Disk/photo.jpg", "/dev/sdb1"},
      {"/media/user/My", "/dev/sda1"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    const posix::TMountEntry* Mount = posix::FindMountFor(Mounts, Case.Path);
    ASSERT_NE(Mount, nullptr);
    EXPECT_EQ(Mount->Source, Case.Source);
  }
  // An empty table has no mount for any path and gives nullptr.
  EXPECT_EQ(posix::FindMountFor({}, "/"), nullptr);
}

TEST(PosixMountTable, ClassifiesMountsAsDriveKinds) {
  struct TCase {
    const char* FsType;
    const char* Source;
    bool Removable;  // what the system says of the source's disk
    TDriveType Expected;
  };
  // Network types are remote and optical types are CDROM, and "auto" on an optical device is CDROM
  // as well. tmpfs and ramfs are RAM disks. vfat counts as removable only because the check says
  // so; exfat on a disk reported as not removable, and everything else here, is fixed.
  const TCase Cases[] = {
      {"nfs4", "server:/export", false, dtRemote},
      {"nfs", "server:/export", false, dtRemote},
      {"cifs", "//server/share", false, dtRemote},
      {"smb3", "//server/share", false, dtRemote},
      {"9p", "drvfs", false, dtRemote},
      {"fuse.sshfs", "user@host:", false, dtRemote},
      {"davfs", "https://host/dav", false, dtRemote},
      {"iso9660", "/dev/sr0", true, dtCDROM},
      {"udf", "/dev/sdc", false, dtCDROM},
      {"auto", "/dev/sr1", false, dtCDROM},
      {"tmpfs", "tmpfs", false, dtRamDisk},
      {"ramfs", "none", false, dtRamDisk},
      {"vfat", "/dev/sdb1", true, dtRemovable},
      {"exfat", "/dev/sdb1", false, dtFixed},
      {"ext4", "/dev/sda1", false, dtFixed},
      {"overlay", "overlay", false, dtFixed},
      {"proc", "proc", false, dtFixed},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.FsType) + " " + Case.Source);
    std::vector<std::string> Asked;
    const auto IsRemovable = [&](const std::string& Device) {
      Asked.push_back(Device);
      return Case.Removable;
    };
    EXPECT_EQ(posix::ClassifyMount({"/m", Case.FsType, Case.Source}, IsRemovable), Case.Expected);
    // Only sources under /dev/ may be passed to the removable check.
    for (const std::string& Device : Asked) EXPECT_EQ(Device.rfind("/dev/", 0), 0u) << "only devices are asked";
  }
}

#endif

}  // namespace
}  // namespace qv::platform
