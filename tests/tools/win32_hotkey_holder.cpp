// Holds global hotkeys for tests, the way another program on the desktop would.
//
//   win32_hotkey_holder [--window] [--stall] [--hook] MODS:VK...
//
// MODS are the RegisterHotKey modifier flags (Alt 1, Ctrl 2, Shift 4, Win 8),
// VK the virtual-key code, each decimal or 0x-prefixed hex: 0x3:0x54 is Ctrl+Alt+T.
// Prints "pid N" (its process id) and "ready" once every hotkey is registered,
// then "hotkey MODS:VK" (hex) for each WM_HOTKEY it takes from its queue, and
// keeps them until standard input (when it is a pipe) reaches its end or the
// process is ended. --window shows a window titled "win32_hotkey_holder PID" as
// well, for key presses to go to. --stall takes no message at all once ready,
// the way a hung program (or one out of the hook's reach) holds its hotkeys:
// their presses are never reported. --hook holds the combinations through a
// low-level keyboard hook instead, as many programs do: it swallows their
// presses, so that no window receives them, and prints "hooked MODS:VK" for
// each. A hotkey that cannot be registered ends it at
// once with status 1; bad arguments with status 2.

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/hook/InputEnd.h"

namespace {

struct THeld {
  unsigned long Modifiers = 0;
  unsigned long KeyCode = 0;
};

bool ParseNumber(const std::string& text, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && *end == '\0';
}

bool ParseHotkey(const std::string& text, THeld& hotkey) {
  const std::size_t colon = text.find(':');
  return colon != std::string::npos && ParseNumber(text.substr(0, colon), hotkey.Modifiers) &&
         ParseNumber(text.substr(colon + 1), hotkey.KeyCode) && hotkey.Modifiers <= 0xFFFF && hotkey.KeyCode <= 0xFF;
}

std::vector<THeld> gHooked;

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// Swallows the presses of the held combinations (with --hook).
LRESULT CALLBACK SwallowHeld(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN || wParam == WM_KEYUP ||
                            wParam == WM_SYSKEYUP)) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const unsigned long modifiers = (KeyDown(VK_MENU) ? MOD_ALT : 0) | (KeyDown(VK_CONTROL) ? MOD_CONTROL : 0) |
                                    (KeyDown(VK_SHIFT) ? MOD_SHIFT : 0) |
                                    (KeyDown(VK_LWIN) || KeyDown(VK_RWIN) ? MOD_WIN : 0);
    for (const THeld& held : gHooked) {
      if (held.KeyCode != event->vkCode || held.Modifiers != modifiers) continue;
      if (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN) {
        std::printf("hooked 0x%lX:0x%lX\n", held.Modifiers, held.KeyCode);
        std::fflush(stdout);
      }
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<THeld> hotkeys;
  bool window = false;
  bool stall = false;
  bool hook = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--hook") {
      hook = true;
      continue;
    }
    if (std::string(argv[i]) == "--window") {
      window = true;
      continue;
    }
    if (std::string(argv[i]) == "--stall") {
      stall = true;
      continue;
    }
    THeld hotkey;
    if (!ParseHotkey(argv[i], hotkey)) {
      std::fprintf(stderr, "win32_hotkey_holder: not MODS:VK: %s\n", argv[i]);
      return 2;
    }
    hotkeys.push_back(hotkey);
  }

  // Thread hotkeys (no window) need the thread's message queue, which the first
  // message call creates.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  gHooked = hotkeys;
  if (hook && !SetWindowsHookExW(WH_KEYBOARD_LL, SwallowHeld, GetModuleHandleW(nullptr), 0)) {
    std::fprintf(stderr, "win32_hotkey_holder: cannot set the keyboard hook (system error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  for (std::size_t i = 0; i < hotkeys.size() && !hook; ++i) {
    const int id = static_cast<int>(i) + 1;
    if (!RegisterHotKey(nullptr, id, static_cast<UINT>(hotkeys[i].Modifiers), static_cast<UINT>(hotkeys[i].KeyCode))) {
      std::fprintf(stderr, "win32_hotkey_holder: cannot register 0x%lX:0x%lX (system error %lu)\n",
                   hotkeys[i].Modifiers, hotkeys[i].KeyCode, static_cast<unsigned long>(GetLastError()));
      return 1;
    }
  }
  if (window) {
    const std::wstring title = L"win32_hotkey_holder " + std::to_wstring(GetCurrentProcessId());
    const HWND shown = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!shown) {
      std::fprintf(stderr, "win32_hotkey_holder: cannot show a window (system error %lu)\n",
                   static_cast<unsigned long>(GetLastError()));
      return 1;
    }
    SetForegroundWindow(shown);
  }
  std::printf("pid %lu\nready\n", static_cast<unsigned long>(GetCurrentProcessId()));
  std::fflush(stdout);

  if (stall) {
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_PIPE) Sleep(INFINITE);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    }
    return 0;
  }
  if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE) {
    const UINT_PTR mainThread = GetCurrentThreadId();
    const HANDLE watcher = CreateThread(nullptr, 0, qv::platform::win32::QuitWhenInputEnds, reinterpret_cast<LPVOID>(mainThread), 0, nullptr);
    if (watcher) CloseHandle(watcher);
  }
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_HOTKEY) {
      std::printf("hotkey 0x%X:0x%X\n", static_cast<unsigned>(LOWORD(message.lParam)),
                  static_cast<unsigned>(HIWORD(message.lParam)));
      std::fflush(stdout);
    }
    DispatchMessageW(&message);
  }
  return 0;
}
