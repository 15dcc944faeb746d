#include "model/PressPlan.h"

#include "model/HotkeyText.h"

namespace qv {

namespace {

// The RegisterHotKey modifier flags and the virtual keys that press them.
constexpr std::uint16_t ModAlt = 0x1;
constexpr std::uint16_t ModCtrl = 0x2;
constexpr std::uint16_t ModShift = 0x4;
constexpr std::uint16_t ModWin = 0x8;

struct TModifierKey {
  std::uint16_t Flag;
  std::uint8_t KeyCode;
};
// The order in which they go down; they go up the other way round.
constexpr TModifierKey ModifierKeys[] = {
    {ModCtrl, 0x11},   // VK_CONTROL
    {ModAlt, 0x12},    // VK_MENU
    {ModShift, 0x10},  // VK_SHIFT
    {ModWin, 0x5B},    // VK_LWIN
};

std::string CombinationList(const std::vector<const TKey*>& keys) {
  std::string text;
  for (const TKey* key : keys) {
    if (!text.empty()) text += ", ";
    text += CombinationText(key->ModChord(), key->KeyCode());
  }
  return text;
}

}  // namespace

const std::vector<TNeverPressed>& NeverPressedCombinations() {
  static const std::vector<TNeverPressed> list{
      {{ModWin, 0x4C}, "locks the computer"},                                       // Win+L
      {{ModCtrl | ModAlt, 0x2E}, "opens the security screen (lock, sign out)"},     // Ctrl+Alt+Del
      {{ModCtrl | ModAlt, 0x23}, "opens the security screen of a remote session"},  // Ctrl+Alt+End
      {{ModCtrl | ModShift, 0x1B}, "opens Task Manager"},                           // Ctrl+Shift+Esc
      {{ModWin | ModCtrl | ModShift, 0x42}, "resets the graphics driver"},          // Win+Ctrl+Shift+B
      {{ModAlt | ModShift, 0x2C}, "turns high contrast on or off"},                 // Alt+Shift+Print Screen
      {{ModAlt | ModShift, 0x90}, "turns Mouse Keys on or off"},                    // Alt+Shift+Num Lock
      {{ModWin | ModCtrl, 0x0D}, "turns Narrator on or off"},                       // Win+Ctrl+Enter
  };
  return list;
}

const TNeverPressed* NeverPressedEntry(const platform::THotkey& hotkey) {
  for (const TNeverPressed& entry : NeverPressedCombinations()) {
    if (entry.Hotkey.KeyCode == hotkey.KeyCode && (hotkey.Modifiers & entry.Hotkey.Modifiers) == entry.Hotkey.Modifiers)
      return &entry;
  }
  return nullptr;
}

TPressChoice ChoosePresses(const TKeyList& list) {
  TPressChoice choice;
  for (int i = 0; i < list.Count(); ++i) {
    const TKey& key = list.Items(i);
    if (!key.ProbedRegistered()) continue;
    if (NeverPressedEntry(HotkeyOf(key.ModChord(), key.KeyCode())))
      choice.NeverPressed.push_back(&key);
    else
      choice.Press.push_back(&key);
  }
  return choice;
}

std::vector<platform::TKeyStroke> PressSequence(const platform::THotkey& hotkey) {
  std::vector<platform::TKeyStroke> strokes;
  std::vector<std::uint8_t> down;
  for (const TModifierKey& modifier : ModifierKeys) {
    if (!(hotkey.Modifiers & modifier.Flag)) continue;
    strokes.push_back({modifier.KeyCode, true});
    down.push_back(modifier.KeyCode);
  }
  const auto key = static_cast<std::uint8_t>(hotkey.KeyCode);
  strokes.push_back({key, true});
  strokes.push_back({key, false});
  if (!down.empty()) {
    strokes.push_back({SpareKeyCode, true});
    strokes.push_back({SpareKeyCode, false});
  }
  for (auto it = down.rbegin(); it != down.rend(); ++it) strokes.push_back({*it, false});
  return strokes;
}

TPressOutcome PressChosen(const TPressChoice& choice, platform::IHotkeyPresser& presser,
                          std::chrono::milliseconds wait) {
  TPressOutcome outcome;
  for (const TKey* key : choice.Press) {
    const platform::THotkey hotkey = HotkeyOf(key->ModChord(), key->KeyCode());
    const platform::TOwnPress answer = presser.Press(hotkey, PressSequence(hotkey), wait);
    if (answer.Result == platform::oprInterrupted) {
      outcome.Interrupted = true;
      break;
    }
    outcome.Keys.push_back(key);
    outcome.Answers.push_back(answer);
  }
  return outcome;
}

std::string PressAnnouncement(const TPressChoice& choice) {
  const std::size_t count = choice.Press.size();
  std::string text = "Quorvel will now press " + std::to_string(count) + " held combination" + (count == 1 ? "" : "s") +
                     " itself, one after another: " + CombinationList(choice.Press) +
                     ". The programs that hold them are kept from acting on these presses; a hook in every "
                     "program with windows reports only which program takes each one, and is removed at the end. "
                     "Pressing a key or moving the mouse stops it at once.";
  if (!choice.NeverPressed.empty())
    text += " Not pressed, since the system itself acts on them: " + CombinationList(choice.NeverPressed) + ".";
  return text;
}

std::string HigherRightsWarning(const std::vector<std::string>& programs) {
  std::string names;
  for (const std::string& program : programs) names += (names.empty() ? "" : ", ") + program;
  return "programs with higher rights than Quorvel run in this session (" + names +
         "): the hook cannot reach them, so they are not kept from acting, and one that holds a pressed "
         "combination will act on it";
}

std::string UnobservedPressLine(TModChord chord, int keyCode) {
  return CombinationText(chord, keyCode) + ": " + UnobservedPressText;
}

}  // namespace qv
