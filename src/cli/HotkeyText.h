#pragma once
// The words of the command line: lists of chords and key groups, and written
// combinations such as "Ctrl+Alt+T" or "Shift+Num 5".

#include <stdexcept>
#include <string>

#include "model/QVdecl.h"
#include "model/clsGroupListing.h"

namespace qv::cli {

// A word the command line does not understand; the message names it.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Comma-separated chords: display names in any modifier order and case
// ("ctrl+alt"), "none", the sizes 1, 2 and 3, or "all".
TModChords ParseChordList(const std::string& list);
// Comma-separated groups: member names ("kgFunc"), display names ("Function
// key"), short names ("func"), or "all".
TKeyGroups ParseGroupList(const std::string& list);

struct TCombination {
  TModChord Chord = mcNone;
  TKeyGroup Group = kgAlpha;
  int KeyCode = 0;
};

// A chord and one key of the key groups, joined by "+": "Ctrl+Alt+T", "F5",
// "Shift+Num 5", "Ctrl+Num +". Modifiers in any order and case; the key is one
// of the listing's groups.
TCombination ParseCombination(const std::string& text, const TGroupListing& listing = GroupListing());
// The combination as the results list writes it: "Alt+Ctrl+T", or just the key.
std::string CombinationText(TModChord chord, int keyCode);

}  // namespace qv::cli
