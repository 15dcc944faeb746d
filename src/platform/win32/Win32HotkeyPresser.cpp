/*
 * Presses key combinations from a small visible topmost window and learns from a press observer
 * which program reports holding each combination. Low-level keyboard and mouse hooks set a shared
 * flag on any input that software did not inject, and that flag aborts pressing so the user's own
 * input wins. The constructor creates the observer, the window and both hooks, and undoes all of
 * them if a later step fails; Release tears them down in a fixed order. Win32HigherRightsPrograms
 * separately lists elevated programs in the caller's session when the caller is not elevated.
 */
#include "platform/win32/Win32HotkeyPresser.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

#include "platform/win32/WideString.h"

namespace qv::platform::win32 {

namespace {

// Set by the low-level hooks of the presser's thread when the user's own
// input comes; one presser at a time runs (the observation's mutex says so).
std::atomic<bool> gUserInput{false};

// Injected events, including this presser's own SendInput strokes, are ignored. Calling the next
// hook lets other hooks in the chain still see every event.
LRESULT CALLBACK KeyboardWatch(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (!(event->flags & LLKHF_INJECTED)) gUserInput = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MouseWatch(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    if (!(event->flags & LLMHF_INJECTED)) gUserInput = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Fills in both the virtual key and its scan code from the current keyboard layout; a key-up adds
// KEYEVENTF_KEYUP.
INPUT KeyInput(std::uint8_t keyCode, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = keyCode;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(keyCode, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return input;
}

constexpr wchar_t PresserWindowClass[] = L"QuorvelPresser";
constexpr wchar_t PresserWindowTitle[] = L"Quorvel is pressing held combinations";

class TWin32HotkeyPresser final : public IHotkeyPresser {
 public:
  // The flag is cleared just before the hooks go in, so input from before the presser existed does
  // not count. If creating the window or a hook fails, Release undoes whatever was made before the
  // exception is rethrown.
  explicit TWin32HotkeyPresser(const TWin32HookPlan& plan) {
    TObserveOptions options;
    options.KeepHolderFromActing = true;
    FObserver = CreateWin32PressObserver(options, plan);
    try {
      ShowWindowInFront();
      gUserInput = false;
      FKeyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardWatch, GetModuleHandleW(nullptr), 0);
      FMouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseWatch, GetModuleHandleW(nullptr), 0);
      if (!FKeyboardHook || !FMouseHook) {
        throw EObservationUnavailable(
            "cannot press combinations: the system refused to tell the user's own "
            "input from the presses (system error " +
            std::to_string(GetLastError()) + ")");
      }
    } catch (...) {
      Release();
      throw;
    }
  }

  ~TWin32HotkeyPresser() override { Release(); }

  TWin32HotkeyPresser(const TWin32HotkeyPresser&) = delete;
  TWin32HotkeyPresser& operator=(const TWin32HotkeyPresser&) = delete;

  // Returns oprInterrupted as soon as the user's own input is seen, before or after sending.
  // Otherwise sends all strokes in one SendInput call and records each key code. It then waits
  // until the deadline for a held report of exactly this hotkey that the hook did not take, and
  // returns its holder as named by pressing. If no such report comes, the default answer is
  // returned.
  TOwnPress Press(const THotkey& hotkey, const std::vector<TKeyStroke>& strokes,
                  std::chrono::milliseconds wait) override {
    TOwnPress answer;
    // Input that came before is looked at first.
    FObserver->NextPress(std::chrono::milliseconds(0));
    if (gUserInput) return {oprInterrupted, {}};
    // The strokes go to the foreground window, so the presser's window is brought back if another
    // has taken the front.
    if (GetForegroundWindow() != FWindow) SetForegroundWindow(FWindow);
    std::vector<INPUT> inputs;
    for (const TKeyStroke& stroke : strokes) {
      inputs.push_back(KeyInput(stroke.KeyCode, stroke.Down));
      FPressed.insert(stroke.KeyCode);
    }
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
      // Part of it went in (or none): whatever went down goes up.
      ReleaseDown();
      throw EObservationUnavailable("cannot press combinations: the system took " + std::to_string(sent) + " of " +
                                    std::to_string(inputs.size()) + " key strokes (system error " +
                                    std::to_string(GetLastError()) + ")");
    }
    // The deadline is fixed once, so reports that do not match never extend the wait. Each
    // NextPress gets only the time left; with a 500 ms wait and 320 ms gone, it gets 180 ms.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The flag is checked before the deadline, so input arriving at the last moment still counts
      // as an interruption.
      if (gUserInput) return {oprInterrupted, {}};
      if (left.count() <= 0) return answer;
      const std::optional<TObservedPress> press = FObserver->NextPress(left);
      if (!press) continue;
      // A free combination's key going down in the window, a late report of
      // another press, or a press of the keyboard (the user's, which stops
      // the presses anyway) says nothing about this one.
      if (press->Held && !press->TakenByHook && press->Hotkey.Modifiers == hotkey.Modifiers &&
          press->Hotkey.KeyCode == hotkey.KeyCode) {
        answer.Result = oprNamed;
        answer.Holder = press->Holder;
        answer.Holder.NamedBy = nbPressed;
        return answer;
      }
    }
  }

  std::string Notice() const override { return FObserver ? FObserver->Notice() : std::string(); }

 private:
  // ERROR_CLASS_ALREADY_EXISTS is accepted, so a later presser in the same process reuses the
  // class. DefWindowProcW gives the window no behaviour of its own.
  void ShowWindowInFront() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = PresserWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw EObservationUnavailable("cannot press combinations: registering the window failed (system error " +
                                    std::to_string(GetLastError()) + ")");
    }
    // An ordinary top-level window, which the window manager gives the focus
    // to: under Wine only a window with the focus gets the display's keys.
    FWindow = CreateWindowExW(WS_EX_TOPMOST, PresserWindowClass, PresserWindowTitle,
                              WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 320, 80, nullptr, nullptr, instance, nullptr);
    if (!FWindow) {
      throw EObservationUnavailable("cannot press combinations: creating the window failed (system error " +
                                    std::to_string(GetLastError()) + ")");
    }
    SetForegroundWindow(FWindow);
    SetFocus(FWindow);
  }

  // Puts up every key of its presses that the system sees down.
  void ReleaseDown() {
    std::vector<INPUT> inputs;
    // Only keys with the high bit of GetAsyncKeyState set, which are down right now, get a key-up,
    // so keys already up get no stray release.
    for (const std::uint8_t keyCode : FPressed) {
      if (GetAsyncKeyState(keyCode) & 0x8000) inputs.push_back(KeyInput(keyCode, false));
    }
    if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  // Keys are lifted first; these key-ups are injected, so the hooks ignore them. Then the hooks
  // are removed, the observer is drained and destroyed, and the window goes last. Each member is
  // checked and cleared, so a partly built presser is handled as well.
  void Release() {
    ReleaseDown();
    if (FKeyboardHook) UnhookWindowsHookEx(FKeyboardHook);
    if (FMouseHook) UnhookWindowsHookEx(FMouseHook);
    FKeyboardHook = FMouseHook = nullptr;
    // The hook's last reports arrive (and are dropped) before the observer goes.
    if (FObserver) FObserver->NextPress(std::chrono::milliseconds(0));
    FObserver.reset();
    if (FWindow) DestroyWindow(FWindow);
    FWindow = nullptr;
  }

  std::unique_ptr<IPressObserver> FObserver;
  HWND FWindow = nullptr;
  HHOOK FKeyboardHook = nullptr;
  HHOOK FMouseHook = nullptr;
  // Every key code sent since creation, each kept once, so Release can lift any that were left
  // down.
  std::set<std::uint8_t> FPressed;
};

// Returns false when the token cannot be opened or queried, so a process whose token this user may
// not read counts as not elevated.
bool IsElevated(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD length = 0;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &length) && elevation.TokenIsElevated;
  CloseHandle(token);
  return elevated;
}

}  // namespace

std::unique_ptr<IHotkeyPresser> CreateWin32HotkeyPresser(const TWin32HookPlan& plan) {
  return std::make_unique<TWin32HotkeyPresser>(plan);
}

// Returns empty when this process is itself elevated. Otherwise it walks a process snapshot, keeps
// processes in this process's session and adds the executable name of each elevated one, once per
// name. Processes that cannot be opened are skipped.
std::vector<std::string> Win32HigherRightsPrograms() {
  std::vector<std::string> programs;
  if (IsElevated(GetCurrentProcess())) return programs;
  DWORD ownSession = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return programs;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(entry.th32ProcessID, &session) || session != ownSession) continue;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    const std::string name = Narrow(entry.szExeFile);
    if (IsElevated(process) && std::find(programs.begin(), programs.end(), name) == programs.end())
      programs.push_back(name);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return programs;
}

}  // namespace qv::platform::win32
