#include "model/QVdecl.h"

namespace qv {

const std::array<const char*, ModKeyCount> ModKeyNames = {"Alt", "Ctrl", "Shift", "Win"};
const std::array<const char*, ModKeyCount> ModKeyCaptions = {"&Alt", "&Ctrl", "&Shift", "&Win"};

const std::array<const char*, KeyGroupCount> KeyGroupNames = {
    "Alphabetical", "Function key",   "Media and browser", "Navigation and control",
    "Number",       "Numeric keypad", "Punctuation"};

// The function-key caption says F1-F12 although the group holds F1 to F24.
const std::array<const char*, KeyGroupCount> KeyGroupCaptions = {
    "Alphab&etical (a-z)", "&Function keys (F1-F12)", "Me&dia and browser", "Na&vigation and control",
    "&Numbers (0-9)",      "Nu&meric keypad",         "&Punctuation"};

const std::array<const char*, ModChordCount> ModChordNames = {
    "(no modifier)", "Alt",           "Ctrl",           "Shift",
    "Win",           "Alt+Ctrl",      "Alt+Shift",      "Alt+Win",
    "Ctrl+Shift",    "Ctrl+Win",      "Shift+Win",      "Alt+Ctrl+Shift",
    "Alt+Ctrl+Win",  "Alt+Shift+Win", "Ctrl+Shift+Win", "Alt+Ctrl+Shift+Win"};

// Only the no-modifier and single-key captions carry an accelerator.
const std::array<const char*, ModChordCount> ModChordCaptions = {
    "N&o modifier", "&Alt",          "&Ctrl",          "&Shift",
    "&Win",         "Alt+Ctrl",      "Alt+Shift",      "Alt+Win",
    "Ctrl+Shift",   "Ctrl+Win",      "Shift+Win",      "Alt+Ctrl+Shift",
    "Alt+Ctrl+Win", "Alt+Shift+Win", "Ctrl+Shift+Win", "Alt+Ctrl+Shift+Win"};

const std::array<const char*, ShowActiveFilterCount> ShowActiveFilterNames = {"All keys", "Active keys",
                                                                              "Inactive keys"};

const std::array<const char*, ModFilterCount> ModFilterNames = {"Any modifier", "Alt", "Ctrl", "Shift", "No modifier"};

const std::array<const char*, ReleaseTypeCount> ReleaseTypeNames = {"stable", "beta", "preview"};

TModKeys ModChordToModKeys(TModChord chord) { return ModChordKeys[chord]; }

int CountModKeys(TModKeys keys) {
  int count = 0;
  for (TModKey key : AllModKeys) {
    if (keys.Contains(key)) ++count;
  }
  return count;
}

int ModChordModifierCount(TModChord chord) { return CountModKeys(ModChordToModKeys(chord)); }

std::uint16_t ModKeysToHotKeyModifiers(TModKeys keys) {
  static constexpr std::array<std::uint16_t, ModKeyCount> Flags = {MOD_ALT_FLAG, MOD_CONTROL_FLAG, MOD_SHIFT_FLAG,
                                                                   MOD_WIN_FLAG};
  std::uint16_t flags = 0;
  for (TModKey key : AllModKeys) {
    if (keys.Contains(key)) flags = static_cast<std::uint16_t>(flags | Flags[key]);
  }
  return flags;
}

std::string ModChordName(TModChord chord) { return ModChordNames[chord]; }
std::string ModChordCaption(TModChord chord) { return ModChordCaptions[chord]; }
std::string KeyGroupName(TKeyGroup group) { return KeyGroupNames[group]; }
std::string KeyGroupCaption(TKeyGroup group) { return KeyGroupCaptions[group]; }
std::string ShowActiveFilterName(std::uint8_t filter) { return ShowActiveFilterNames[filter]; }
std::string ModFilterName(std::uint8_t index) { return ModFilterNames[index]; }
std::string ReleaseTypeName(TReleaseType releaseType) { return ReleaseTypeNames[releaseType]; }

}  // namespace qv
