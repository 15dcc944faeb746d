#pragma once
// Asks the system whether another program holds a global hotkey, by trying to
// claim it. Whatever a probe manages to claim it gives back before returning,
// so probing leaves no trace. Naming the holder and watching the presses are
// questions of their own (HolderNaming.h, PressWatch.h); SystemProbes.h hands
// out all three.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace qv::platform {

// The modifier flags of the Windows hotkey call, which every platform's probe
// takes: the one definition of these bits.
inline constexpr std::uint16_t MOD_ALT_FLAG = 0x0001;
inline constexpr std::uint16_t MOD_CONTROL_FLAG = 0x0002;
inline constexpr std::uint16_t MOD_SHIFT_FLAG = 0x0004;
inline constexpr std::uint16_t MOD_WIN_FLAG = 0x0008;

// One combination: modifier flags as above and a Windows virtual-key code.
struct THotkey {
  std::uint16_t Modifiers = 0;
  std::uint32_t KeyCode = 0;
  friend bool operator==(const THotkey&, const THotkey&) = default;
};

// The system cannot be probed (no X display, the server refused us, the
// connection was lost in the middle of a run...). Creating a probe and asking
// it may both raise it. The message is one line meant for the user.
class EProbeUnavailable : public Exception {
 public:
  using Exception::Exception;
};

class IHotkeyProbe {
 public:
  virtual ~IHotkeyProbe() = default;

  // True when the system refused the combination: another program holds it.
  virtual bool IsHeld(const THotkey& hotkey) = 0;
  // The answers IsHeld would give, one per combination and in order. Backends
  // may overlap the requests; the answers must not differ from one at a time.
  virtual std::vector<bool> AreHeld(std::span<const THotkey> hotkeys);
  // Something the user should know about what this probe can see (for example
  // that only X11 programs are visible from a Wayland session); empty if nothing.
  virtual std::string Notice() const { return {}; }
};

// The probe that a single key's own test uses (TKey::TestKey): the one
// installed with SetHotkeyProbe, or else the native one, created on first use.
// Throws EProbeUnavailable when it cannot be created. A run is handed its
// probe instead.
IHotkeyProbe& HotkeyProbe();
// Installs a probe (nullptr returns to the native one). Returns the previous one.
IHotkeyProbe* SetHotkeyProbe(IHotkeyProbe* probe);

}  // namespace qv::platform
