/*
 * Implements the file system interface over Win32 wide-character paths. Reads refuse handles that
 * are not disk files and enforce a size limit. Writes go to a uniquely named temporary file beside
 * the target, which is flushed, closed and renamed over the target, with retries while another
 * program holds the target. After a successful save, temporaries left by killed saves of the same
 * target are deleted. THandle closes handles on every return path, and NativeFileSystem hands out
 * one shared instance.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "platform/FileSystem.h"
#include "platform/TempSiblings.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

// The codes ReadFile returns for a file over the size limit and for a handle that is not a disk
// file.
const std::uint32_t FileTooLargeError = ERROR_FILE_TOO_LARGE;
const std::uint32_t NotAFileError = ERROR_BAD_FILE_TYPE;

namespace {

using win32::Narrow;
using win32::Widen;

// Owns one HANDLE and closes it on destruction; INVALID_HANDLE_VALUE marks it empty.
class THandle {
 public:
  explicit THandle(HANDLE Handle) : FHandle(Handle) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }
  // Returns false only when CloseHandle fails. Marking the handle invalid afterwards keeps the
  // destructor from closing it a second time. WriteFileAtomic treats a failed close as a failed
  // save.
  bool Close() {
    const bool Ok = !Valid() || CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    return Ok;
  }

 private:
  HANDLE FHandle;
};

// Creates a new, uniquely named file beside Path, opened for writing.
HANDLE CreateSiblingTemp(const std::wstring& Path, std::wstring& TempPath) {
  // Names are path + mark + process id + "-" + counter; for process 412 and counter 3 that is
  // "<path><mark>412-3". The counter is shared by all threads. CREATE_NEW fails instead of reusing
  // an existing file, and up to 100 names are tried before ERROR_FILE_EXISTS is reported.
  static std::atomic<unsigned> Counter{0};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempPath = Path + Widen(std::string(TempSiblingMark)) + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(Counter++);
    const HANDLE Handle =
        CreateFileW(TempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle != INVALID_HANDLE_VALUE) return Handle;
    const DWORD Error = GetLastError();
    // Any error other than a name clash ends the attempts at once and is left in GetLastError for
    // the caller.
    if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

DWORD WriteAll(HANDLE Handle, const std::string& Contents) {
  std::size_t Done = 0;
  while (Done < Contents.size()) {
    // Each piece is at most 1 MiB, so its size fits the DWORD WriteFile takes. A write reporting
    // zero bytes counts as a fault, so the loop cannot spin forever.
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Contents.size() - Done, 1u << 20));
    DWORD Written = 0;
    if (!::WriteFile(Handle, Contents.data() + Done, Chunk, &Written, nullptr)) return GetLastError();
    if (Written == 0) return ERROR_WRITE_FAULT;
    Done += Written;
  }
  return 0;
}

// Renames Temp over Target. A file that another program has open (a second
// copy of this one reading it, a virus scanner, the search indexer) cannot be
// replaced until it is closed again, a matter of milliseconds: so that refusal
// is tried again for up to half a second. A read-only file or a folder refuses
// for good.
DWORD ReplaceWith(const std::wstring& Temp, const std::wstring& Target) {
  for (int Attempt = 0;; ++Attempt) {
    if (MoveFileExW(Temp.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD Error = GetLastError();
    // Only access-denied and sharing violations are retried. Attempts 0 to 50 with 10 ms sleeps
    // between them make 51 tries over about 500 ms.
    if (Error != ERROR_ACCESS_DENIED && Error != ERROR_SHARING_VIOLATION) return Error;
    const DWORD Attributes = GetFileAttributesW(Target.c_str());
    // A target whose attributes cannot be read counts as only locked, not refused for good.
    const bool ForGood = Attributes != INVALID_FILE_ATTRIBUTES &&
                         (Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
    if (ForGood || Attempt == 50) return Error;
    Sleep(10);
  }
}

// ERROR_INVALID_PARAMETER from OpenProcess means no process has that id. An exit code that cannot
// be read counts as running, so that process's temporaries are kept.
bool ProcessRuns(DWORD Pid) {
  const HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Pid);
  // Refused access means that it is there, run by someone else.
  if (!Process) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD Code = 0;
  const bool Runs = !GetExitCodeProcess(Process, &Code) || Code == STILL_ACTIVE;
  CloseHandle(Process);
  return Runs;
}

// Removes the temporary files that saves of Target left behind when they were
// killed. Those of a process that still runs may be a save under way.
void RemoveLeftoverTemps(const std::wstring& Target) {
  // Folder keeps its trailing separator and is empty for a bare name, so Folder + found name
  // rebuilds the full path.
  const std::wstring Folder = Target.substr(0, Target.find_last_of(L"\\/") + 1);
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW((Target + Widen(std::string(TempSiblingMark)) + L"*").c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) return;
  // Counted in UTF-8 bytes to match the narrowed found names. For "a.txt" with a 5-byte mark it is
  // 10, and the rest of the name goes to TempSiblingOwner to recover the writer's process id.
  const std::size_t PrefixLength = Narrow(Target.substr(Folder.size())).size() + TempSiblingMark.size();
  do {
    const std::string Name = Narrow(Found.cFileName);
    if (Name.size() <= PrefixLength) continue;
    const std::optional<unsigned long> Owner = TempSiblingOwner(std::string_view(Name).substr(PrefixLength));
    // Files whose owner cannot be parsed, files of this process (possibly a save under way) and
    // files of live processes are left alone.
    if (!Owner || *Owner == GetCurrentProcessId() || ProcessRuns(static_cast<DWORD>(*Owner))) continue;
    DeleteFileW((Folder + Found.cFileName).c_str());
  } while (FindNextFileW(Find, &Found));
  FindClose(Find);
}

class TWin32FileSystem final : public IFileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    const DWORD Attributes = GetFileAttributesW(Widen(path).c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool FileExists(const std::string& path) override {
    const DWORD Attributes = GetFileAttributesW(Widen(path).c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::uint32_t CreateFolder(const std::string& path) override {
    return CreateDirectoryW(Widen(path).c_str(), nullptr) ? 0 : GetLastError();
  }

  // Opens with full sharing so files that other programs keep open can still be read. A known size
  // above maxSize is rejected before any read. Each chunk is checked again because the file may
  // grow meanwhile. Contents never exceed maxSize, so the subtraction cannot wrap, and any failure
  // leaves contents empty.
  std::uint32_t ReadFile(const std::string& path, std::string& contents, std::size_t maxSize) override {
    contents.clear();
    THandle File(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.Valid()) return GetLastError();
    // A pipe, a console or a device may block or never end.
    if (GetFileType(File.Get()) != FILE_TYPE_DISK) return NotAFileError;
    LARGE_INTEGER Size;
    // A zero or unreadable size skips the early check; the loop still enforces the limit.
    if (GetFileSizeEx(File.Get(), &Size) && Size.QuadPart > 0) {
      if (static_cast<unsigned long long>(Size.QuadPart) > maxSize) return ERROR_FILE_TOO_LARGE;
      contents.reserve(static_cast<std::size_t>(Size.QuadPart));
    }
    char Buffer[65536];
    for (;;) {
      DWORD Count = 0;
      if (!::ReadFile(File.Get(), Buffer, sizeof Buffer, &Count, nullptr)) {
        const DWORD Error = GetLastError();
        contents.clear();
        return Error;
      }
      if (Count == 0) break;
      if (Count > maxSize - contents.size()) {
        contents.clear();
        return ERROR_FILE_TOO_LARGE;
      }
      contents.append(Buffer, Count);
    }
    return 0;
  }

  // The target keeps its old contents until the rename. The temporary was opened with no sharing,
  // so it is written, flushed and closed before MoveFileExW. On any failure the temporary is
  // deleted and the first error is returned.
  std::uint32_t WriteFileAtomic(const std::string& path, const std::string& contents) override {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    const std::wstring Target = Widen(path);
    std::wstring TempPath;
    THandle Temp(CreateSiblingTemp(Target, TempPath));
    if (!Temp.Valid()) return GetLastError();
    DWORD Error = WriteAll(Temp.Get(), contents);
    if (!Error && !FlushFileBuffers(Temp.Get())) Error = GetLastError();
    if (!Temp.Close() && !Error) Error = GetLastError();
    if (!Error) Error = ReplaceWith(TempPath, Target);
    if (Error) {
      DeleteFileW(TempPath.c_str());
      return Error;
    }
    // Runs only after a successful save, and its own failures are ignored.
    RemoveLeftoverTemps(Target);
    return 0;
  }

  std::vector<std::string> FilesInFolder(const std::string& folder) override {
    std::vector<std::string> Names;
    std::error_code Error;
    // Stops at the first error and keeps the names gathered so far. Only regular files are listed,
    // sorted by the bytes of their UTF-8 names.
    for (std::filesystem::directory_iterator It(Widen(folder), Error), End; !Error && It != End; It.increment(Error)) {
      if (It->is_regular_file(Error)) Names.push_back(Narrow(It->path().filename().wstring()));
    }
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  // Passes GetDriveTypeW's value through unchanged.
  std::uint32_t DriveType(const std::string& root) override { return GetDriveTypeW(Widen(root).c_str()); }
};

}  // namespace

IFileSystem& NativeFileSystem() {
  static TWin32FileSystem Instance;
  return Instance;
}

}  // namespace qv::platform
