#include "model/HotkeyText.h"

#include <array>
#include <vector>

#include "model/clsGroupListing.h"
#include "model/gfKeyboard.h"
#include "platform/Text.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

bool SameText(const std::string& a, const std::string& b) { return platform::CompareTextIgnoreCase(a, b) == 0; }

std::optional<TModKey> ModKeyByName(const std::string& word) {
  static const std::array<std::pair<const char*, TModKey>, 6> names = {
      {{"alt", mkAlt}, {"ctrl", mkCtrl}, {"control", mkCtrl}, {"shift", mkShift}, {"win", mkWin}, {"super", mkWin}}};
  const std::string trimmed = Trim(word);
  for (const auto& [name, key] : names) {
    if (SameText(trimmed, name)) return key;
  }
  return std::nullopt;
}

std::optional<TModChord> ChordByModifierNames(const std::vector<std::string>& words) {
  TModKeys keys;
  for (const std::string& word : words) {
    const std::optional<TModKey> key = ModKeyByName(word);
    if (!key || keys.Contains(*key)) return std::nullopt;
    keys.Include(*key);
  }
  return ModKeysToModChord(keys);
}

}  // namespace

TModChord ModKeysToModChord(TModKeys keys) {
  for (TModChord chord : AllModChords) {
    if (ModChordToModKeys(chord) == (keys & ModChordKeys[mcAltCtrlShiftWin])) return chord;
  }
  return mcNone;
}

std::optional<TModChord> ParseModChord(const std::string& text) { return ChordByModifierNames(SplitString(text, '+')); }

TCombination ParseCombination(const std::string& text, const TGroupListing& listing) {
  const std::vector<std::string> parts = SplitString(text, '+');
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

}  // namespace qv
