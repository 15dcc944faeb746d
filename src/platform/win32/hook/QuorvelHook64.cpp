// The 64-bit helper of a 32-bit Quorvel on 64-bit Windows: a 32-bit hook
// library cannot run inside 64-bit programs, so this sets the 64-bit library's
// hook for them, from this program's own folder, for as long as the observer
// that started it runs. The observer holds the other end of this program's
// standard input; when that reaches its end (the observation is over, or the
// observer died), the hook goes and the program ends.
//
// Exit status: 0 done, 1 no observer to report to, 2 the library could not
// be loaded or the hook not set.

#include <windows.h>

#include "platform/win32/hook/InputEnd.h"
#include "platform/win32/hook/PressReport.h"

using namespace qv::platform::win32;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const HWND observer = FindWindowExW(HWND_MESSAGE, nullptr, PressReportWindowClass, nullptr);
  if (!observer) return 1;

  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  wchar_t* name = path;
  for (wchar_t* at = path; *at; ++at) {
    if (*at == L'\\' || *at == L'/') name = at + 1;
  }
  constexpr std::size_t libraryLength = sizeof(HookLibrary64) / sizeof(wchar_t);
  if (static_cast<std::size_t>(name - path) + libraryLength > MAX_PATH) return 2;
  for (std::size_t i = 0; i < libraryLength; ++i) name[i] = HookLibrary64[i];

  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const auto procedure =
      module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, HookProcedureName))) : nullptr;
  const auto setHere =
      module ? reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(module, HookSetHereName))) : nullptr;
  if (!procedure || !setHere) return 2;
  setHere();

  // The thread's message queue first, so that the watcher's WM_QUIT has
  // somewhere to go.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  const HANDLE watcher =
      CreateThread(nullptr, 0, QuitWhenInputEnds, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(GetCurrentThreadId())), 0,
                   nullptr);
  if (!watcher) return 2;
  CloseHandle(watcher);

  const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, procedure, module, 0);
  if (!hook) return 2;
  TPressReport ready;
  ready.Kind = prHelperReady;
  ready.ProcessId = GetCurrentProcessId();
  COPYDATASTRUCT data{PressReportTag, sizeof(ready), &ready};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(observer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, &result);

  // Pumping keeps the hook served where the system calls it on this thread.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  UnhookWindowsHookEx(hook);
  return 0;
}
