#include "platform/win32/Win32System.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "platform/System.h"
#include "platform/win32/WideString.h"

namespace qv::platform::win32 {

TOpenWithCommand HtmlOpenWithCommand(const std::string& systemDir) {
  std::string dir = systemDir;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  TOpenWithCommand command;
  command.Application = dir + "rundll32.exe";
  // rundll32 takes the library name unquoted, directly followed by the comma.
  command.CommandLine = "\"" + command.Application + "\" " + dir + "shell32.dll,OpenAs_RunDLL *.htm";
  return command;
}

namespace {

std::string SystemDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) return std::string();
  }
  buffer.resize(length);
  return Narrow(buffer);
}

HKEY RootKeyHandle(TRegistryRoot root) {
  switch (root) {
    case rkClassesRoot: return HKEY_CLASSES_ROOT;
    case rkCurrentUser: return HKEY_CURRENT_USER;
    case rkLocalMachine: return HKEY_LOCAL_MACHINE;
    case rkUsers: return HKEY_USERS;
  }
  return nullptr;
}

// Reads a string value of an open key. The stored bytes need not end in a
// terminator nor be a whole number of characters, so the buffer keeps a spare
// zero character and the length is taken from the data, not trusted.
std::string QueryStringValue(HKEY key, const std::wstring& valueName) {
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  // The value may grow between the two calls; a few retries cover a racing writer.
  for (int attempt = 0; attempt < 4 && rc == ERROR_SUCCESS; ++attempt) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::string();
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    DWORD capacity = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    rc = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &capacity);
    if (rc == ERROR_MORE_DATA) {
      size = capacity;
      rc = ERROR_SUCCESS;
      continue;
    }
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
    std::wstring_view text(buffer.data(), capacity / sizeof(wchar_t));
    text = text.substr(0, text.find(L'\0'));
    return Narrow(text);
  }
  return std::string();
}

class TWin32System final : public ISystem {
 public:
  std::string SpecialFolderPath(int csidl) override {
    PIDLIST_ABSOLUTE items = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) && items != nullptr) {
      wchar_t path[MAX_PATH] = {};
      if (SHGetPathFromIDListW(items, path)) result = Narrow(path);
    }
    if (items != nullptr) CoTaskMemFree(items);
    return result;
  }

  std::string ExecutablePath() override {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    // A full buffer means the path was cut short; long-path names reach 32767.
    while (true) {
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return std::string();
      if (length < buffer.size()) {
        buffer.resize(length);
        return Narrow(buffer);
      }
      if (buffer.size() > 32768) return std::string();
      buffer.resize(buffer.size() * 2);
    }
  }

  std::string ReadRegistryString(TRegistryRoot root, const std::string& keyPath,
                                 const std::string& valueName) override {
    const HKEY rootKey = RootKeyHandle(root);
    if (rootKey == nullptr) return std::string();
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey, Widen(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
    const std::string result = QueryStringValue(key, Widen(valueName));
    RegCloseKey(key);
    return result;
  }

  std::optional<std::uint32_t> ReadRegistryNumber(TRegistryRoot root, const std::string& keyPath,
                                                  const std::string& valueName) override {
    const HKEY rootKey = RootKeyHandle(root);
    DWORD value = 0;
    DWORD size = sizeof value;
    if (rootKey == nullptr || RegGetValueW(rootKey, Widen(keyPath).c_str(), Widen(valueName).c_str(), RRF_RT_REG_DWORD,
                                           nullptr, &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return value;
  }

  bool ShellOpen(const TShellOpenRequest& request) override {
    static_assert((SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS) == 0x540);
#ifndef _WIN64
    static_assert(sizeof(SHELLEXECUTEINFOW) == 60);
#endif
    const std::wstring verb = Widen(request.Verb);
    const std::wstring file = Widen(request.FileName);
    const std::wstring params = Widen(request.Params);
    const std::wstring directory = Widen(request.Directory);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = params.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = request.ShowCmd;
    const BOOL ok = ShellExecuteExW(&info);
    // Nothing waits on the started program; holding its handle would only leak it.
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return ok != FALSE;
  }

  void StartOpenWithForHtml() override {
    const std::string systemDir = SystemDirectory();
    if (!systemDir.empty()) {
      const TOpenWithCommand command = HtmlOpenWithCommand(systemDir);
      const std::wstring application = Widen(command.Application);
      std::wstring commandLine = Widen(command.CommandLine);  // CreateProcessW may write into it
      STARTUPINFOW startup = {};
      startup.cb = sizeof(startup);
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = SW_SHOWNORMAL;
      PROCESS_INFORMATION process = {};
      if (CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
      }
    }
  }

  std::uint32_t TickCount() override { return GetTickCount(); }
};

}  // namespace

}  // namespace qv::platform::win32

namespace qv::platform {

ISystem& NativeSystem() {
  static win32::TWin32System system;
  return system;
}

}  // namespace qv::platform
