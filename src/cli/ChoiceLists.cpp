#include "cli/ChoiceLists.h"

#include <algorithm>
#include <array>
#include <vector>

#include "persist/QVdeclTypes.h"
#include "platform/Text.h"
#include "support/gfStrings.h"

namespace qv::cli {

namespace {

bool SameText(const std::string& a, const std::string& b) { return platform::CompareTextIgnoreCase(a, b) == 0; }

bool IsNoModifierWord(const std::string& word) {
  return SameText(word, "none") || SameText(word, "(no modifier)") || SameText(word, "no modifier");
}

std::vector<std::string> ListItems(const std::string& list, const char* what) {
  std::vector<std::string> items;
  for (const std::string& item : SplitString(list, ',')) {
    const std::string trimmed = Trim(item);
    if (trimmed.empty()) throw EUsageError(std::string("empty entry in the ") + what + " list \"" + list + "\"");
    items.push_back(trimmed);
  }
  return items;
}

constexpr std::array<const char*, KeyGroupCount> KeyGroupShortNames = {"alpha", "func",   "media", "nav",
                                                                       "num",   "numpad", "punct"};

}  // namespace

TModChords ParseChordList(const std::string& list) {
  TModChords chords;
  for (const std::string& item : ListItems(list, "chord")) {
    if (SameText(item, "all")) {
      for (TModChord chord : AllModChords) chords.Include(chord);
    } else if (IsNoModifierWord(item)) {
      chords.Include(mcNone);
    } else if (item == "1" || item == "2" || item == "3") {
      const int size = item[0] - '0';
      for (TModChord chord : AllModChords) {
        if (ModChordModifierCount(chord) == size) chords.Include(chord);
      }
    } else if (const auto chord = ParseModChord(item)) {
      chords.Include(*chord);
    } else {
      throw EUsageError("unknown modifier chord \"" + item + "\" (use names such as Alt+Ctrl, none, 1, 2, 3 or all)");
    }
  }
  return chords;
}

TKeyGroups ParseGroupList(const std::string& list) {
  TKeyGroups groups;
  for (const std::string& item : ListItems(list, "key group")) {
    if (SameText(item, "all")) {
      for (TKeyGroup group : AllKeyGroups) groups.Include(group);
      continue;
    }
    const auto found = std::find_if(AllKeyGroups.begin(), AllKeyGroups.end(), [&](TKeyGroup group) {
      return SameText(item, GetEnumName(&rtti::TypeInfoOf<TKeyGroup>(), group)) ||
             SameText(item, KeyGroupNames[group]) || SameText(item, KeyGroupShortNames[group]);
    });
    if (found == AllKeyGroups.end()) {
      throw EUsageError("unknown key group \"" + item +
                        "\" (use alpha, func, media, nav, num, numpad, punct, their full names, or all)");
    }
    groups.Include(*found);
  }
  return groups;
}

}  // namespace qv::cli
