#pragma once
// Watches which program receives a key press, and which programs take and
// give back combinations, for as long as the user asked for it: every
// observation is an object whose destruction ends it, and nothing outlives it.

#include <chrono>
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
};

}  // namespace qv::platform
