#pragma once
// Asks the system whether another program holds a global hotkey, by trying to
// claim it. Whatever a probe manages to claim it gives back before returning,
// so probing leaves no trace.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include "platform/Exception.h"
#include <string>
#include <vector>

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

// How the system came to name a holder: the X server listed its grab, the
// program was seen receiving a press of the combination, or seen taking it.
enum TNamedBy { nbServer, nbReceived, nbTaken };

// A program that the system itself names as the holder of a combination.
struct TNamedHolder {
  // 0 when the system does not know it.
  long Pid = 0;
  // Its command line as the system knows it; empty when it knows none.
  std::string Command;
  // Its executable; empty when it cannot be looked at.
  std::string Path;
  TNamedBy NamedBy = nbServer;
  // The class of its window where the system knows one ("XTerm"); else empty.
  std::string WindowClass;
  friend bool operator==(const TNamedHolder&, const TNamedHolder&) = default;
};

// The system's answer to "who holds these?".
struct TNamedHolders {
  // One entry per combination asked about, in order: the programs named for
  // it, empty when the system names none.
  std::vector<std::vector<TNamedHolder>> Holders;
  // Empty when the system answered; else one line saying why it could not.
  std::string Note;
};

// A press of a combination as the system delivered it.
struct TObservedPress {
  THotkey Hotkey;
  // Delivered to a program that holds the combination; otherwise to the
  // focused window, as any free combination is.
  bool Held = false;
  // The program it was delivered to, when held.
  TNamedHolder Holder;
};

// Watches which program receives each key press, from its creation to its
// destruction; nothing outlives it, not even when the process dies.
class IPressObserver {
 public:
  virtual ~IPressObserver() = default;
  // The next press of a key that is no modifier; nullopt when none came in time.
  virtual std::optional<TObservedPress> NextPress(std::chrono::milliseconds timeout) = 0;
  // Something the user should know about what this observation cannot see
  // (one line); empty if nothing.
  virtual std::string Notice() const { return {}; }
  // What kinds of press this observation never sees, for when none came
  // (one line); empty if nothing worth saying.
  virtual std::string CannotSee() const { return {}; }
};

// Keeps, from its creation to its destruction, which programs take which
// combinations from the system and give them back.
class IGrabRecorder {
 public:
  virtual ~IGrabRecorder() = default;
  // The programs seen taking the combination since the recorder started, and
  // not seen giving it back; empty when none was seen.
  virtual std::vector<TNamedHolder> TakersOf(const THotkey& hotkey) = 0;
};

// How an observation treats the presses it sees.
struct TObserveOptions {
  // Where the system allows it (see CanKeepHoldersFromActing), the holder
  // does not act on an observed press: it never gets it.
  bool KeepHolderFromActing = true;
};

// The system cannot be observed: no way to see who receives a press here.
class EObservationUnavailable : public Exception {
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
  // Asks the system which programs hold the combinations, where it can tell.
  // Never called while a run probes: asking may change the keyboard map for
  // a moment. The default names nobody and says so in the note.
  virtual TNamedHolders NameHolders(std::span<const THotkey> hotkeys);
  // Whether NameHolders can name anybody here (false: it only says why not).
  virtual bool CanNameHolders() const { return false; }
  // Starts watching which program receives each key press. The probe must
  // outlive the observer, and the observer is used by the thread that created
  // it. Throws EObservationUnavailable where the system cannot be watched;
  // the default always does.
  virtual std::unique_ptr<IPressObserver> ObservePresses(const TObserveOptions& options);
  // Whether an observation can keep the holder from acting on a press.
  virtual bool CanKeepHoldersFromActing() const { return false; }
  // Starts keeping which programs take which combinations. The probe must
  // outlive the recorder; its own claims are not kept. Throws
  // EObservationUnavailable where the system cannot be watched (the default).
  virtual std::unique_ptr<IGrabRecorder> RecordGrabs();
};

// The probe in use: the one installed with SetHotkeyProbe, or else the native
// one, created on first use. Throws EProbeUnavailable when it cannot be created.
IHotkeyProbe& HotkeyProbe();
// Installs a probe (nullptr returns to the native one). Returns the previous one.
IHotkeyProbe* SetHotkeyProbe(IHotkeyProbe* probe);

// The build's own probe. Throws EProbeUnavailable when the system cannot be probed.
std::unique_ptr<IHotkeyProbe> CreateNativeHotkeyProbe();
// A probe that reports exactly the given combinations as held, for running
// without a desktop.
std::unique_ptr<IHotkeyProbe> CreateNullHotkeyProbe(std::vector<THotkey> held);

}  // namespace qv::platform
