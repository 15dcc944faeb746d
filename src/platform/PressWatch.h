#pragma once
// Watches which program receives a key press, and which programs take and
// give back combinations, for as long as the user asked for it: every
// observation is an object whose destruction ends it, and nothing outlives it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/HolderNaming.h"
#include "platform/HotkeyProbe.h"

namespace qv::platform {

// A press of a combination as the system delivered it.
struct TObservedPress {
  THotkey Hotkey;
  // Delivered to a program that holds the combination; otherwise to the
  // focused window, as any free combination is.
  bool Held = false;
  // The program it was delivered to, when held.
  TNamedHolder Holder;
  // Held, but taken before any window received it: a low-level keyboard hook
  // holds it, and Holder names nobody (Windows).
  bool TakenByHook = false;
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

// One key going down or up in a press that Quorvel makes itself.
struct TKeyStroke {
  // The virtual-key code.
  std::uint8_t KeyCode = 0;
  bool Down = true;
  friend bool operator==(const TKeyStroke&, const TKeyStroke&) = default;
};

// What one press that Quorvel made showed.
enum TOwnPressResult {
  // The hook saw a program take the combination's message: Holder names it.
  oprNamed,
  // No hook reported the press in time: its holder is out of the hook's
  // reach (a program with higher rights, or the system itself).
  oprUnobserved,
  // The user pressed a key or moved the mouse: nothing more is pressed.
  oprInterrupted,
};

struct TOwnPress {
  TOwnPressResult Result = oprUnobserved;
  TNamedHolder Holder;
};

// Presses held combinations itself, with the observation set and every holder
// kept from acting, from its creation to its destruction. Whatever it pressed
// is up again when a press returns, and when it goes, however it goes.
class IHotkeyPresser {
 public:
  virtual ~IHotkeyPresser() = default;
  // Sends the strokes (the combination's press, from PressSequence) and waits
  // at most `wait` for the program that takes the hotkey's message.
  virtual TOwnPress Press(const THotkey& hotkey, const std::vector<TKeyStroke>& strokes,
                          std::chrono::milliseconds wait) = 0;
  // What the user should know about what the presses cannot see (one line);
  // empty if nothing.
  virtual std::string Notice() const { return {}; }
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

class IPressWatch {
 public:
  virtual ~IPressWatch() = default;
  // Starts watching which program receives each key press. The watch must
  // outlive the observer, and the observer is used by the thread that created
  // it. Throws EObservationUnavailable where the system cannot be watched.
  virtual std::unique_ptr<IPressObserver> ObservePresses(const TObserveOptions& options) = 0;
  // Whether an observation can keep the holder from acting on a press.
  virtual bool CanKeepHoldersFromActing() const = 0;
  // Starts keeping which programs take which combinations. The watch must
  // outlive the recorder; the probe's own claims are not kept. Throws
  // EObservationUnavailable where the system cannot be watched.
  virtual std::unique_ptr<IGrabRecorder> RecordGrabs() = 0;
  // Whether holders are named by pressing their combinations (PressHeld).
  virtual bool NamesByPressing() const { return false; }
  // The programs of this session that run with higher rights than this one
  // (elevated), which no hook reaches; empty when none or unknown.
  virtual std::vector<std::string> HigherRightsPrograms() { return {}; }
  // Starts pressing held combinations. The watch must outlive the presser,
  // which is used by the thread that created it. Throws
  // EObservationUnavailable where the system cannot be pressed and watched.
  virtual std::unique_ptr<IHotkeyPresser> PressHeld() {
    throw EObservationUnavailable("this system names holders without pressing their combinations");
  }
};

}  // namespace qv::platform
