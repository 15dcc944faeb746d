// Stands in for another program in the tests, under whatever file name it is
// copied to (AutoHotkey64.exe, PowerToys.exe, a compiled script's MyTool.exe):
// it takes no notice of its arguments, so that its command line can be what
// that program is started with, and runs until it is ended, or until its
// standard input ends where that is a pipe. With QV_STAND_IN_WINDOW_CLASS set
// it first makes a hidden top-level window of that class, titled
// QV_STAND_IN_WINDOW_TITLE (its own path when that is unset), as AutoHotkey
// makes its main window. Prints "ready" once it is there.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/hook/InputEnd.h"

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[4096] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int main() {
  const std::wstring windowClass = Variable(L"QV_STAND_IN_WINDOW_CLASS");
  if (!windowClass.empty()) {
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = windowClass.c_str();
    std::wstring title = Variable(L"QV_STAND_IN_WINDOW_TITLE");
    if (title.empty()) {
      wchar_t path[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, path, MAX_PATH);
      title = path;
    }
    if (!RegisterClassW(&type) || !CreateWindowExW(0, windowClass.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                                                   100, 100, nullptr, nullptr, type.hInstance, nullptr)) {
      std::fprintf(stderr, "win32_stand_in: cannot make its window (system error %lu)\n",
                   static_cast<unsigned long>(GetLastError()));
      return 1;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE) {
    const HANDLE watcher =
        CreateThread(nullptr, 0, qv::platform::win32::QuitWhenInputEnds,
                     reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(GetCurrentThreadId())), 0, nullptr);
    if (watcher) CloseHandle(watcher);
  }
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
