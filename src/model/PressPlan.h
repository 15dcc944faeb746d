#pragma once
// Naming holders by pressing their combinations (Windows keeps no list of
// who registered what): which held combinations may be pressed, the keys of
// one press, and the presses of a run's held keys one after another.

#include <chrono>
#include <string>
#include <vector>

#include "model/clsKey.h"
#include "platform/PressWatch.h"

namespace qv {

// A combination of the system's own that is never pressed: what it does.
struct TNeverPressed {
  platform::THotkey Hotkey;
  const char* Does;
};

// The one list of the system's combinations that lock, sign out, reset or
// change the session, whatever holds them. A combination matches an entry
// with the same key and at least the entry's modifiers (Ctrl+Alt+Shift+Del
// reaches the system as Ctrl+Alt+Del does).
const std::vector<TNeverPressed>& NeverPressedCombinations();
// The entry the combination matches; nullptr when it may be pressed.
const TNeverPressed* NeverPressedEntry(const platform::THotkey& hotkey);

// What a run's held keys give to press, in list order.
struct TPressChoice {
  std::vector<const TKey*> Press;
  // Held, but the system's own: left alone.
  std::vector<const TKey*> NeverPressed;
};
// Only what the last probe of the list found held, never a free combination.
TPressChoice ChoosePresses(const TKeyList& list);

// A virtual-key code that no key and no program uses ("unassigned"): sent
// between the key and the modifiers going up, so that a lone Alt or Win
// going up opens no menu and no Start menu.
inline constexpr std::uint8_t SpareKeyCode = 0xE8;

// The strokes of one press: modifiers down (Ctrl, Alt, Shift, Win), the key
// down and up, the spare key down and up, the modifiers up in reverse.
std::vector<platform::TKeyStroke> PressSequence(const platform::THotkey& hotkey);

// The answers of a pressing run, one per chosen key.
struct TPressOutcome {
  std::vector<const TKey*> Keys;
  std::vector<platform::TOwnPress> Answers;
  // The user stopped it: the keys after the last answer were not pressed.
  bool Interrupted = false;
};
// Presses each chosen key once and keeps the answer; stops at the first
// interruption.
TPressOutcome PressChosen(const TPressChoice& choice, platform::IHotkeyPresser& presser,
                          std::chrono::milliseconds wait);

// "Quorvel will press 3 held combinations itself: Alt+Ctrl+T, ...; ...": what
// is said on standard error and in the window before the first press.
std::string PressAnnouncement(const TPressChoice& choice);
// Said when programs with higher rights run, before asking to go on.
std::string HigherRightsWarning(const std::vector<std::string>& programs);
// The line for a combination whose press no hook reported.
std::string UnobservedPressLine(TModChord chord, int keyCode);
inline constexpr const char* UnobservedPressText =
    "held by a program Quorvel cannot observe (one with higher rights, or the system)";

}  // namespace qv
