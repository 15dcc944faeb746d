#include "platform/win32/Win32PressObserver.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/win32/WideString.h"
#include "platform/win32/hook/PressReport.h"

namespace qv::platform::win32 {

namespace {

// How long the helper may take to hook the programs of its bitness.
constexpr DWORD HelperStartMs = 10000;
// How long a press the keyboard made may take to reach a holder or the
// focused window before a low-level keyboard hook counts as having taken it.
constexpr DWORD HookTakenMs = 500;

bool IsModifier(DWORD key) {
  switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_LWIN: case VK_RWIN:
      return true;
    default:
      return false;
  }
}

std::uint32_t ModifierFlag(DWORD key) {
  switch (key) {
    case VK_MENU: case VK_LMENU: case VK_RMENU: return MOD_ALT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return MOD_CONTROL;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return MOD_SHIFT;
    default: return MOD_WIN;
  }
}

// The presses of the keyboard itself (not injected), as the observation's
// low-level hook saw them, before any other low-level hook: it is set last,
// and the system calls the last one first. One observation runs at a time.
struct TKeyboardPress {
  std::uint32_t Modifiers;
  std::uint32_t KeyCode;
  DWORD Tick;
};
std::deque<TKeyboardPress> gKeyboardPresses;
// The keys the hook saw down, by virtual key: a held key repeats.
bool gKeyDown[256] = {};

LRESULT CALLBACK KeyboardPressWatch(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const DWORD key = event->vkCode & 0xFF;
    const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
    const bool repeat = down && gKeyDown[key];
    gKeyDown[key] = down;
    if (down && !repeat && !IsModifier(key) && !(event->flags & LLKHF_INJECTED)) {
      std::uint32_t modifiers = 0;
      for (const DWORD modifier : {VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT, VK_LWIN,
                                   VK_RWIN, VK_MENU, VK_CONTROL, VK_SHIFT}) {
        if (gKeyDown[modifier]) modifiers |= ModifierFlag(modifier);
      }
      gKeyboardPresses.push_back({modifiers, key, GetTickCount()});
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string SystemErrorText(DWORD error) {
  return error != 0 ? " (system error " + std::to_string(error) + ")" : std::string();
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program behind a process id, as far as this user may look.
TNamedHolder ProcessHolder(DWORD pid) {
  TNamedHolder holder;
  holder.Pid = static_cast<long>(pid);
  holder.NamedBy = nbReceived;
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
    wchar_t path[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (QueryFullProcessImageNameW(process, 0, path, &length)) holder.Path = Narrow(std::wstring_view(path, length));
    CloseHandle(process);
  }
  return holder;
}

// A handle closed with its owner.
struct THandle {
  HANDLE Value = nullptr;
  THandle() = default;
  explicit THandle(HANDLE value) : Value(value) {}
  ~THandle() {
    if (Value) CloseHandle(Value);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
};

class TWin32PressObserver final : public IPressObserver {
 public:
  TWin32PressObserver(const TObserveOptions& options, const TWin32HookPlan& plan) {
    // Two observations would each see every press, and one could keep a
    // holder from acting on a press the other lets through.
    SetLastError(0);
    FMutex.Value = CreateMutexW(nullptr, FALSE, ObservationMutexName);
    if (!FMutex.Value) {
      throw EObservationUnavailable("cannot watch key presses: the observation's mutex cannot be made" +
                                    SystemErrorText(GetLastError()));
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      throw EObservationUnavailable("another identification is running; close it first");
    }
    try {
      CreateReportWindow();
      if (options.KeepHolderFromActing) SetPropW(FWindow, KeepFromActingProperty, reinterpret_cast<HANDLE>(1));
      if (plan.HookHere) SetHook(plan.Folder);
      if (!plan.Helper.empty()) StartHelper(plan.Folder, plan.Helper, plan.HookHere);
      // Last, so that it is called first.
      gKeyboardPresses.clear();
      std::fill(std::begin(gKeyDown), std::end(gKeyDown), false);
      FKeyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardPressWatch, GetModuleHandleW(nullptr), 0);
      if (!FKeyboardHook) {
        FNotice += std::string(FNotice.empty() ? "" : "; ") +
                   "combinations taken by a low-level keyboard hook cannot be seen" + SystemErrorText(GetLastError());
      }
    } catch (...) {
      Release();
      throw;
    }
  }

  ~TWin32PressObserver() override { Release(); }

  TWin32PressObserver(const TWin32PressObserver&) = delete;
  TWin32PressObserver& operator=(const TWin32PressObserver&) = delete;

  std::optional<TObservedPress> NextPress(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      while (!FReports.empty()) {
        const TPressReport report = FReports.front();
        FReports.pop_front();
        if (report.Kind != prHotkey && report.Kind != prKeyDown) continue;
        TObservedPress press;
        press.Hotkey = {static_cast<std::uint16_t>(report.Modifiers), report.KeyCode};
        // The keyboard's press of it reached a holder or a window.
        const auto reached = std::find_if(gKeyboardPresses.begin(), gKeyboardPresses.end(), [&](const auto& p) {
          return p.Modifiers == report.Modifiers && p.KeyCode == report.KeyCode;
        });
        if (reached != gKeyboardPresses.end()) gKeyboardPresses.erase(reached);
        press.Held = report.Kind == prHotkey;
        if (press.Held) press.Holder = ProcessHolder(report.ProcessId);
        return press;
      }
      // A press of the keyboard that reached nobody in time.
      if (!gKeyboardPresses.empty() && GetTickCount() - gKeyboardPresses.front().Tick >= HookTakenMs) {
        const TKeyboardPress taken = gKeyboardPresses.front();
        gKeyboardPresses.pop_front();
        TObservedPress press;
        press.Hotkey = {static_cast<std::uint16_t>(taken.Modifiers), taken.KeyCode};
        press.Held = true;
        press.TakenByHook = true;
        return press;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      DWORD wait = static_cast<DWORD>(left.count());
      if (!gKeyboardPresses.empty()) {
        const DWORD age = GetTickCount() - gKeyboardPresses.front().Tick;
        wait = std::min<DWORD>(wait, age >= HookTakenMs ? 0 : HookTakenMs - age);
      }
      Pump(wait);
    }
  }

  std::string Notice() const override { return FNotice; }

  std::string CannotSee() const override {
    return "programs run as administrator (elevated) and the system's own combinations (Ctrl+Alt+Del, Win+L) "
           "cannot be seen receiving a press from a program run normally";
  }

 private:
  // Undoes whatever was set up, in reverse.
  void Release() {
    if (FKeyboardHook) UnhookWindowsHookEx(FKeyboardHook);
    FKeyboardHook = nullptr;
    gKeyboardPresses.clear();
    EndHelper();
    if (FHook) UnhookWindowsHookEx(FHook);
    FHook = nullptr;
    if (FLibrary) FreeLibrary(FLibrary);
    FLibrary = nullptr;
    if (FWindow) {
      RemovePropW(FWindow, KeepFromActingProperty);
      DestroyWindow(FWindow);
    }
    FWindow = nullptr;
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      auto* self = reinterpret_cast<TWin32PressObserver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!self || !data || data->dwData != PressReportTag || data->cbData != sizeof(TPressReport)) return FALSE;
      TPressReport report;
      std::memcpy(&report, data->lpData, sizeof report);
      self->FReports.push_back(report);
      return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  void CreateReportWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = PressReportWindowClass;
    SetLastError(0);
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw EObservationUnavailable("cannot watch key presses: registering the report window failed" +
                                    SystemErrorText(GetLastError()));
    }
    SetLastError(0);
    FWindow = CreateWindowExW(0, PressReportWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!FWindow) {
      throw EObservationUnavailable("cannot watch key presses: creating the report window failed" +
                                    SystemErrorText(GetLastError()));
    }
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  void SetHook(const std::wstring& folder) {
    const std::wstring path = folder + OwnHookLibrary;
    if (!FileExists(path)) {
      throw EObservationUnavailable("cannot watch key presses: the hook library " + Narrow(OwnHookLibrary) +
                                    " is missing beside the program (" + Narrow(path) + ")");
    }
    SetLastError(0);
    FLibrary = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto procedure =
        FLibrary ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(FLibrary, HookProcedureName)))
                 : nullptr;
    const auto setHere =
        FLibrary ? reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(FLibrary, HookSetHereName)))
                 : nullptr;
    if (!procedure || !setHere) {
      throw EObservationUnavailable("cannot watch key presses: the hook library " + Narrow(path) +
                                    " cannot be loaded" + SystemErrorText(GetLastError()));
    }
    setHere();
    SetLastError(0);
    FHook = SetWindowsHookExW(WH_GETMESSAGE, procedure, FLibrary, 0);
    if (!FHook) {
      throw EObservationUnavailable("cannot watch key presses: the system refused the hook" +
                                    SystemErrorText(GetLastError()));
    }
  }

  // Without the helper, the programs of this one's bitness are still seen: a
  // notice, not a failure.
  void StartHelper(const std::wstring& folder, const std::wstring& helper, bool hookHere) {
    const std::wstring path = folder + helper;
    const char* helperBits = helper == HookHelper32 ? "32-bit" : "64-bit";
    const char* ownBits = sizeof(void*) == 8 ? "64-bit" : "32-bit";
    const std::string unseen = std::string("; presses that ") + helperBits + " programs receive cannot be seen" +
                               (hookHere ? std::string(", those of ") + ownBits + " programs can" : std::string());
    if (!FileExists(path)) {
      FNotice = Narrow(helper) + " is missing beside the program (" + Narrow(path) + ")" + unseen;
      return;
    }
    // The helper's standard input is a pipe whose other end only this process
    // holds: it reaches its end when the observer ends or dies.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      FNotice = "the helper " + Narrow(helper) + " cannot be started" + SystemErrorText(GetLastError()) + unseen;
      return;
    }
    THandle input(readEnd);
    FHelperInput.Value = writeEnd;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &info)) {
      FNotice = Narrow(path) + " cannot be started" + SystemErrorText(GetLastError()) + unseen;
      return;
    }
    CloseHandle(info.hThread);
    FHelper.Value = info.hProcess;
    // Reported presses wait in the queue until NextPress; only the helper's
    // word that it is ready is looked for here.
    const DWORD start = GetTickCount();
    while (!HelperReady()) {
      const DWORD waited = GetTickCount() - start;
      if (WaitForSingleObject(FHelper.Value, 0) == WAIT_OBJECT_0 || waited >= HelperStartMs) {
        DWORD code = 0;
        GetExitCodeProcess(FHelper.Value, &code);
        FNotice = Narrow(path) + " could not set its hooks" +
                  (code != STILL_ACTIVE ? " (exit status " + std::to_string(code) + ")" : std::string()) + unseen;
        EndHelper();
        return;
      }
      Pump(std::min<DWORD>(HelperStartMs - waited, 100));
    }
  }

  bool HelperReady() {
    for (auto it = FReports.begin(); it != FReports.end(); ++it) {
      if (it->Kind == prHelperReady) {
        FReports.erase(it);
        return true;
      }
    }
    return false;
  }

  void EndHelper() {
    if (!FHelper.Value) return;
    CloseHandle(FHelperInput.Value);
    FHelperInput.Value = nullptr;
    if (WaitForSingleObject(FHelper.Value, 3000) != WAIT_OBJECT_0) TerminateProcess(FHelper.Value, 1);
    CloseHandle(FHelper.Value);
    FHelper.Value = nullptr;
  }

  // Runs this thread's messages (reports arrive as sent messages) until one
  // comes or the time is up.
  void Pump(DWORD timeoutMs) {
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  THandle FMutex;
  HWND FWindow = nullptr;
  HMODULE FLibrary = nullptr;
  HHOOK FHook = nullptr;
  HHOOK FKeyboardHook = nullptr;
  THandle FHelper;
  THandle FHelperInput;
  std::deque<TPressReport> FReports;
  std::string FNotice;
};

}  // namespace

TWin32HookPlan NativeHookPlan() {
  TWin32HookPlan plan;
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  plan.Folder = path.substr(0, path.find_last_of(L"\\/") + 1);
#ifdef _WIN64
  // 64-bit Windows runs 32-bit programs beside this one.
  plan.Helper = HookHelper32;
#else
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) plan.Helper = HookHelper64;
#endif
  return plan;
}

std::unique_ptr<IPressObserver> CreateWin32PressObserver(const TObserveOptions& options, const TWin32HookPlan& plan) {
  return std::make_unique<TWin32PressObserver>(options, plan);
}

}  // namespace qv::platform::win32
