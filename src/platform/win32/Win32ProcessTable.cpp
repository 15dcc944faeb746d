// The process table of Windows, from a Tool Help snapshot: the executable's
// file name of every process. A process's command line is read from its
// process environment block (PEB), as winternl.h documents it: the block's
// address from NtQueryInformationProcess (ProcessBasicInformation), then its
// RTL_USER_PROCESS_PARAMETERS and their CommandLine with ReadProcessMemory.
// Under Wine that is the way that works; each read of another process costs
// about 2 to 5 ms there, so only the processes asked about are read.

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cwchar>
#include <iterator>
#include <string_view>

#include "platform/ProcessTable.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

namespace {

std::string ErrorText(const char* what, DWORD error) {
  return std::string(what) + " (system error " + std::to_string(error) + ")";
}

std::string ExecutablePathOf(HANDLE process) {
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = static_cast<DWORD>(std::size(path));
  return QueryFullProcessImageNameW(process, 0, path, &size) ? win32::Narrow(std::wstring_view(path, size))
                                                             : std::string();
}

template <typename T>
bool ReadFrom(HANDLE process, const void* address, T& value) {
  SIZE_T read = 0;
  return ReadProcessMemory(process, address, &value, sizeof value, &read) && read == sizeof value;
}

// The command line from the process's PEB; a problem where it cannot be read.
void ReadCommandLine(HANDLE process, TProcessCommand& command) {
  BOOL selfWow64 = FALSE;
  BOOL targetWow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &selfWow64) && IsWow64Process(process, &targetWow64) && selfWow64 &&
      !targetWow64) {
    // Its block lies where a 32-bit program's addresses do not reach.
    command.Problem = "a 64-bit process, whose command line a 32-bit program cannot read";
    return;
  }
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0 ||
      basic.PebBaseAddress == nullptr) {
    command.Problem = "its process information cannot be read";
    return;
  }
  PEB block{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!ReadFrom(process, basic.PebBaseAddress, block) || block.ProcessParameters == nullptr ||
      !ReadFrom(process, block.ProcessParameters, parameters)) {
    command.Problem = ErrorText("its memory cannot be read", GetLastError());
    return;
  }
  // A length in bytes, at most 32767 characters as Windows allows.
  std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  SIZE_T read = 0;
  if (!text.empty() &&
      (!ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(), text.size() * sizeof(wchar_t), &read) ||
       read != text.size() * sizeof(wchar_t))) {
    command.Problem = ErrorText("its memory cannot be read", GetLastError());
    return;
  }
  command.CommandLine = win32::Narrow(text);
}

struct TWindowSearch {
  std::wstring Class;
  std::vector<TProcessWindow> Found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  TWindowSearch& search = *reinterpret_cast<TWindowSearch*>(data);
  wchar_t name[257] = {};
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (length <= 0 || std::wstring_view(name, static_cast<std::size_t>(length)) != search.Class) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Another process's caption is read as the system keeps it, without a
  // message to that process, so a program that hangs cannot hold this up.
  wchar_t title[4096] = {};
  const int titleLength = GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  search.Found.push_back(
      {pid, titleLength > 0 ? win32::Narrow(std::wstring_view(title, static_cast<std::size_t>(titleLength))) : ""});
  return TRUE;
}

class TWin32ProcessTable final : public IProcessTable {
 public:
  std::vector<std::string> ProgramNames() override {
    std::vector<std::string> names;
    for (TProcessEntry& process : Processes()) names.push_back(std::move(process.Name));
    return names;
  }

  std::vector<TProcessEntry> Processes() override {
    std::vector<TProcessEntry> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      // A process that is still starting (or already ending) may have no
      // executable name yet; it names no program.
      if (entry.szExeFile[0] != L'\0') processes.push_back({entry.th32ProcessID, win32::Narrow(entry.szExeFile)});
    }
    CloseHandle(snapshot);
    return processes;
  }

  TProcessCommand CommandOf(std::uint32_t pid) override {
    TProcessCommand command;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) {
      const DWORD error = GetLastError();
      // Its path may still be known (a program run as administrator).
      process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
      if (process != nullptr) command.ExecutablePath = ExecutablePathOf(process);
      command.Problem = ErrorText("the process cannot be read", error);
    } else {
      command.ExecutablePath = ExecutablePathOf(process);
      ReadCommandLine(process, command);
    }
    if (process != nullptr) CloseHandle(process);
    return command;
  }

  std::vector<TProcessWindow> WindowsOfClass(const std::string& windowClass) override {
    TWindowSearch search{win32::Widen(windowClass), {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
  }
};

}  // namespace

IProcessTable& NativeProcessTable() {
  static TWin32ProcessTable table;
  return table;
}

}  // namespace qv::platform
