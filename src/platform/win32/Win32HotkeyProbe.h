#pragma once
// The Windows probe: claims a combination with RegisterHotKey on a hidden window
// of this program and gives it back at once. It belongs to the thread that
// created it: the system refuses hotkeys for another thread's window, and every
// refusal would read as held, so a call from another thread raises instead.
// It also watches the presses, through the hook library beside the program.

#include <windows.h>

#include "platform/PressWatch.h"

namespace qv::platform::win32 {

class TWin32HotkeyProbe final : public IHotkeyProbe, public IPressWatch {
 public:
  // Throws EProbeUnavailable when the probe window cannot be created.
  TWin32HotkeyProbe();
  ~TWin32HotkeyProbe() override;
  TWin32HotkeyProbe(const TWin32HotkeyProbe&) = delete;
  TWin32HotkeyProbe& operator=(const TWin32HotkeyProbe&) = delete;

  // Raises std::logic_error on any thread but the creating one.
  bool IsHeld(const THotkey& hotkey) override;

  // The hook library beside the program (see Win32PressObserver.h).
  std::unique_ptr<IPressObserver> ObservePresses(const TObserveOptions& options) override;
  bool CanKeepHoldersFromActing() const override { return true; }
  // Windows does not tell who registers a hotkey.
  std::unique_ptr<IGrabRecorder> RecordGrabs() override;
  // Windows keeps no list of holders: they are named by pressing (see
  // Win32HotkeyPresser.h).
  bool NamesByPressing() const override { return true; }
  std::vector<std::string> HigherRightsPrograms() override;
  std::unique_ptr<IHotkeyPresser> PressHeld() override;

  // The id of every probe: the global atom of "gfHotKeyTestOnly", or 0 when
  // the atom could not be added.
  ATOM HotKeyTestAtom() const { return FHotKeyTestAtom; }
  HWND Window() const { return FWindow; }

 private:
  void CheckThread() const;

  DWORD FOwnerThreadId = 0;
  ATOM FHotKeyTestAtom = 0;
  HWND FWindow = nullptr;
};

}  // namespace qv::platform::win32
