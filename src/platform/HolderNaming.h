#pragma once
// Asks the system which programs hold combinations, where it keeps a record
// of that (the X server's list of passive grabs). The answer is exact, unlike
// the likely owners that programs declare.

#include <span>
#include <string>
#include <vector>

#include "platform/HotkeyProbe.h"

namespace qv::platform {

// How the system came to name a holder: the X server listed its grab, the
// program was seen receiving a press of the combination, or seen taking it,
// or seen receiving a press that Quorvel made itself.
enum TNamedBy { nbServer, nbReceived, nbTaken, nbPressed };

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

class IHolderNamer {
 public:
  virtual ~IHolderNamer() = default;
  // Asks the system which programs hold the combinations, where it can tell.
  // Never called while a run probes: asking may change the keyboard map for
  // a moment.
  virtual TNamedHolders NameHolders(std::span<const THotkey> hotkeys) = 0;
  // Whether NameHolders can name anybody here (false: it only says why not).
  virtual bool CanNameHolders() const = 0;
};

}  // namespace qv::platform
