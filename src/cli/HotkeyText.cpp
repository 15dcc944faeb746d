#include "cli/HotkeyText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "model/clsGroupListing.h"
#include "model/gfKeyboard.h"
#include "persist/QVdeclTypes.h"
#include "platform/Text.h"
#include "support/gfStrings.h"

namespace qv::cli {

namespace {

bool SameText(const std::string& a, const std::string& b) { return platform::CompareTextIgnoreCase(a, b) == 0; }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::optional<TModKey> ModKeyByName(const std::string& word) {
  static const std::array<std::pair<const char*, TModKey>, 6> names = {
      {{"alt", mkAlt}, {"ctrl", mkCtrl}, {"control", mkCtrl}, {"shift", mkShift}, {"win", mkWin}, {"super", mkWin}}};
  const std::string trimmed = Trim(word);
  for (const auto& [name, key] : names) {
    if (SameText(trimmed, name)) return key;
  }
  return std::nullopt;
}

std::optional<TModChord> ChordOf(TModKeys keys) {
  for (TModChord chord : AllModChords) {
    if (ModChordToModKeys(chord) == keys) return chord;
  }
  return std::nullopt;
}

// "alt+ctrl" in any order and case; nothing when a part is not a modifier or repeats.
std::optional<TModChord> ChordByModifierNames(const std::vector<std::string>& words) {
  TModKeys keys;
  for (const std::string& word : words) {
    const std::optional<TModKey> key = ModKeyByName(word);
    if (!key || keys.Contains(*key)) return std::nullopt;
    keys.Include(*key);
  }
  return ChordOf(keys);
}

bool IsNoModifierWord(const std::string& word) {
  return SameText(word, "none") || SameText(word, "(no modifier)") || SameText(word, "no modifier");
}

std::vector<std::string> ListItems(const std::string& list, const char* what) {
  std::vector<std::string> items;
  for (const std::string& item : Split(list, ',')) {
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
    } else if (const auto chord = ChordByModifierNames(Split(item, '+'))) {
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

TCombination ParseCombination(const std::string& text, const TGroupListing& listing) {
  const std::vector<std::string> parts = Split(text, '+');
  // Key names may contain "+" themselves ("Num +"), so try every split point:
  // modifiers before it, one key name after it.
  for (std::size_t split = 0; split < parts.size(); ++split) {
    const std::vector<std::string> modifiers(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(split));
    const auto chord = modifiers.empty() ? std::optional<TModChord>(mcNone) : ChordByModifierNames(modifiers);
    if (!chord) continue;
    std::string keyName;
    for (std::size_t i = split; i < parts.size(); ++i) keyName += (i > split ? "+" : "") + parts[i];
    keyName = Trim(keyName);
    if (keyName.empty()) continue;
    for (TKeyGroup group : AllKeyGroups) {
      for (int code : listing.KeyList(group)) {
        if (code != 0 && SameText(KeyCodeToName(code), keyName)) return {*chord, group, code};
      }
    }
  }
  throw EUsageError("unknown key combination \"" + text + "\" (write it like Ctrl+Alt+T, Win+F12 or \"Shift+Num 5\")");
}

std::string CombinationText(TModChord chord, int keyCode) {
  const std::string key = KeyCodeToName(keyCode);
  return chord == mcNone ? key : ModChordName(chord) + "+" + key;
}

}  // namespace qv::cli
