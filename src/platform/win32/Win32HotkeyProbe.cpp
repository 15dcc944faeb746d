#include "platform/win32/Win32HotkeyProbe.h"

#include <stdexcept>
#include <string>

#include "platform/SystemProbes.h"
#include "platform/win32/Win32HotkeyPresser.h"
#include "platform/win32/Win32PressObserver.h"

namespace qv::platform {

namespace win32 {

namespace {

constexpr wchar_t kHotKeyTestAtomName[] = L"gfHotKeyTestOnly";
constexpr wchar_t kWindowClassName[] = L"QuorvelHotkeyProbe";

bool RegisterProbeWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClassName;
  // A second probe in the same process finds the class already there.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Callers clear the last error first: under Wine a window that cannot reach
// the display fails without setting one.
[[noreturn]] void ThrowUnavailable(const char* step) {
  const DWORD error = GetLastError();
  throw EProbeUnavailable(std::string("Cannot test hotkeys: ") + step + " failed" +
                          (error != 0 ? " (system error " + std::to_string(error) + ")" : std::string()));
}

}  // namespace

TWin32HotkeyProbe::TWin32HotkeyProbe() : FOwnerThreadId(GetCurrentThreadId()) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  SetLastError(0);
  if (!RegisterProbeWindowClass(instance)) ThrowUnavailable("registering the probe window class");
  // Top-level, ownerless and never shown: it serves a console program as well
  // as the GUI, and lives exactly as long as the probe.
  SetLastError(0);
  FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                            nullptr);
  if (!FWindow) ThrowUnavailable("creating the probe window");
  // A failed atom leaves the id 0, which serves as well.
  FHotKeyTestAtom = GlobalAddAtomW(kHotKeyTestAtomName);
}

TWin32HotkeyProbe::~TWin32HotkeyProbe() {
  if (FHotKeyTestAtom != 0) GlobalDeleteAtom(FHotKeyTestAtom);
  DestroyWindow(FWindow);
}

void TWin32HotkeyProbe::CheckThread() const {
  if (GetCurrentThreadId() != FOwnerThreadId) {
    throw std::logic_error("The hotkey probe was used on thread " + std::to_string(GetCurrentThreadId()) +
                           ", but it belongs to thread " + std::to_string(FOwnerThreadId) +
                           ", which created its window: every answer would read as held");
  }
}

bool TWin32HotkeyProbe::IsHeld(const THotkey& hotkey) {
  CheckThread();
  // Any refusal counts as held; the reason does not matter.
  if (!RegisterHotKey(FWindow, FHotKeyTestAtom, hotkey.Modifiers, hotkey.KeyCode)) return true;
  UnregisterHotKey(FWindow, FHotKeyTestAtom);
  return false;
}

std::unique_ptr<IPressObserver> TWin32HotkeyProbe::ObservePresses(const TObserveOptions& options) {
  return CreateWin32PressObserver(options, NativeHookPlan());
}

std::vector<std::string> TWin32HotkeyProbe::HigherRightsPrograms() { return Win32HigherRightsPrograms(); }

std::unique_ptr<IHotkeyPresser> TWin32HotkeyProbe::PressHeld() { return CreateWin32HotkeyPresser(NativeHookPlan()); }

std::unique_ptr<IGrabRecorder> TWin32HotkeyProbe::RecordGrabs() { return CreateBlindWatch()->RecordGrabs(); }

}  // namespace win32

TSystemProbes CreateNativeProbes() {
  const auto probe = std::make_shared<win32::TWin32HotkeyProbe>();
  return {probe, CreateSilentNamer(), probe};
}

}  // namespace qv::platform
