#pragma once
// Combinations written as text, such as "Ctrl+Alt+T" or "Shift+Num 5": how a
// user names them on a command line or in the pretend probe's list, and how
// the results list writes them.

#include <optional>
#include "platform/Exception.h"
#include <string>

#include "model/QVdecl.h"
#include "model/clsGroupListing.h"

namespace qv {

// A text from the user (a command-line word, an environment variable) that
// names nothing known; the message names the text.
class EUsageError : public Exception {
 public:
  using Exception::Exception;
};

// Modifier names joined by "+", in any order and case: "ctrl+alt" is Alt+Ctrl.
// Also "control" for Ctrl and "super" for Win. Nothing when a part is no
// modifier or a modifier repeats.
std::optional<TModChord> ParseModChord(const std::string& text);
// The chord of a set of modifier keys (every set is one of the sixteen).
TModChord ModKeysToModChord(TModKeys keys);

struct TCombination {
  TModChord Chord = mcNone;
  TKeyGroup Group = kgAlpha;
  int KeyCode = 0;
};

// A chord and one key of the key groups, joined by "+": "Ctrl+Alt+T", "F5",
// "Shift+Num 5", "Ctrl+Num +". Modifiers in any order and case; the key is one
// of the listing's groups. Raises EUsageError for anything else.
TCombination ParseCombination(const std::string& text, const TGroupListing& listing = GroupListing());
// The combination as the results list writes it: "Alt+Ctrl+T", or just the key.
std::string CombinationText(TModChord chord, int keyCode);

}  // namespace qv
