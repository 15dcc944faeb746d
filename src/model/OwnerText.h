#pragma once
// How the owners of a combination are put into words, the same on the command
// line and in the window: after a probe, a held combination names its likely
// owner (or says that no known program declares it), and a free one that is
// declared says that its program is not running or did not get it.

#include <string>
#include <vector>

#include "model/OwnerIndex.h"

namespace qv {

// Where the binding is written: "/home/u/.xbindkeysrc line 3", the file alone
// when it has no lines, empty for built-in knowledge.
std::string OwnerPlace(const TOwnerBinding& owner);
// "xterm (xbindkeys, /home/u/.xbindkeysrc line 3)".
std::string OwnerDescription(const TOwnerBinding& owner);

// What the owners say about a probed combination:
//   held, a declaring program runs:    "likely xterm (xbindkeys, ... line 3)"
//   held, no declaring program runs:   "not declared by a running program; declared for ..., but xbindkeys is not
//   running" held, declared by none:            "not declared by a known program" free, declared: "declared for ...,
//   but xbindkeys is not running" (or "runs and did not get it") free, declared by none:            empty
std::string OwnerSummary(bool held, const std::vector<const TOwnerBinding*>& owners);

// One line: "Alt+Ctrl+T: held by another program; likely xterm (...)",
// "Win+F11: free".
std::string OwnerLine(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners);

// The evidence for one combination, several lines ended by CR LF: the probe's
// answer, then each declaration with its source, file and line and whether its
// program runs.
std::string OwnerEvidence(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners);

}  // namespace qv
