/*
 * Checks the conversion between combination text and chord, key group and code. Modifier parsing
 * is case-insensitive and ignores order and spaces, and it refuses duplicates, unknown names and
 * dangling "+" signs. Written text must parse back to the same combination. Key names that
 * themselves contain or consist of a "+" are handled, using fake layouts with an explicit
 * TGroupListing.
 */
#include "model/HotkeyText.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fakes/FakeInput.h"
#include "model/clsGroupListing.h"
#include "model/gfKeyboard.h"

namespace qv {
namespace {

// "Control" and "super" are accepted as spellings of Ctrl and Win. A repeated modifier, an unknown
// one, a trailing "+" or empty text all yield no chord.
TEST(HotkeyText, ParseModChordTakesModifiersInAnyOrderAndCase) {
  const std::vector<std::pair<std::string, std::optional<TModChord>>> cases = {
      {"Alt", mcAlt},
      {"ctrl+alt", mcAltCtrl},
      {"SHIFT + Win + Control", mcCtrlShiftWin},
      {"super+alt+shift+ctrl", mcAltCtrlShiftWin},
      {"alt+alt", std::nullopt},
      {"ctrl+hyper", std::nullopt},
      {"ctrl+", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, chord] : cases) EXPECT_EQ(ParseModChord(text), chord) << text;
}

// The system names the keypad's + key; a made-up layout gives it a name with a "+".
std::map<int, std::string> KeypadPlusName() { return {{0x6B, "Num +"}}; }

TEST(HotkeyText, ParseCombinationFindsChordGroupAndCode) {
  const fakes::TFakeKeyboardLayout layout(KeypadPlusName());
  struct TCase {
    const char* Text;
    TModChord Chord;
    TKeyGroup Group;
    int KeyCode;
  };
  // Key names match regardless of case and surrounding spaces are trimmed. With "Ctrl+Num +", the
  // "+" inside the key name is not taken as another separator.
  const TCase cases[] = {
      {"Ctrl+Alt+T", mcAltCtrl, kgAlpha, 0x54},
      {"alt+CTRL+t", mcAltCtrl, kgAlpha, 0x54},
      {"F5", mcNone, kgFunc, 0x74},
      {" Win + F12 ", mcWin, kgFunc, 0x7B},
      {"Shift+Num 5", mcShift, kgNumPad, 0x65},
      {"num 5", mcNone, kgNumPad, 0x65},
      // A key name with "+" in it: the modifiers end before it.
      {"Ctrl+Num +", mcCtrl, kgNumPad, 0x6B},
      {"Num +", mcNone, kgNumPad, 0x6B},
      {"Alt+Ctrl+Shift+Win+Z", mcAltCtrlShiftWin, kgAlpha, 0x5A},
      {"Ctrl+7", mcCtrl, kgNum, 0x37},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TCombination combination = ParseCombination(c.Text);
    EXPECT_EQ(combination.Chord, c.Chord);
    EXPECT_EQ(combination.Group, c.Group);
    EXPECT_EQ(combination.KeyCode, c.KeyCode);
  }
}

TEST(HotkeyText, ParseCombinationRaisesAUsageErrorNamingTheText) {
  // Each case is a failure of a different kind: an unknown key, a repeated or unknown modifier, a
  // missing key, or modifiers alone. Each message must quote the text it was given.
  for (const char* text : {"Ctrl+Nokey", "Alt+Alt+T", "Hyper+T", "Ctrl+", "+", "", "Ctrl+Alt"}) {
    try {
      ParseCombination(text);
      ADD_FAILURE() << "no error for \"" << text << "\"";
    } catch (const EUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
    }
  }
}

TEST(HotkeyText, CombinationTextWritesWhatTheResultsListShows) {
  const fakes::TFakeKeyboardLayout layout(KeypadPlusName());
  // Modifiers are written in the order Alt, Ctrl, Shift, Win, and no chord gives the bare key
  // name.
  EXPECT_EQ(CombinationText(mcAltCtrl, 0x54), "Alt+Ctrl+T");
  EXPECT_EQ(CombinationText(mcNone, 0x7B), "F12");
  EXPECT_EQ(CombinationText(mcCtrlShiftWin, 0x6B), "Ctrl+Shift+Win+Num +");
}

// Every combination of a full run reads back as itself, wherever its key's
// name is the name of no other key.
TEST(HotkeyText, EveryWrittenCombinationParsesBack) {
  // Counts how often each name occurs across all groups, so that names shared by several codes can
  // be skipped. Such a name cannot map back to a single code.
  std::map<std::string, int> namesSeen;
  for (TKeyGroup group : AllKeyGroups) {
    for (int code : GroupListing().KeyList(group)) ++namesSeen[KeyCodeToName(code)];
  }
  int checked = 0;
  for (TKeyGroup group : AllKeyGroups) {
    for (int code : GroupListing().KeyList(group)) {
      const std::string name = KeyCodeToName(code);
      // Empty names, such as those of unmatched punctuation, have no text to parse.
      if (name.empty() || namesSeen[name] > 1) continue;
      // Each unambiguous key is checked once per chord. The closing bound counts 16 chords per
      // key.
      for (TModChord chord : AllModChords) {
        const std::string text = CombinationText(chord, code);
        const TCombination combination = ParseCombination(text);
        EXPECT_EQ(combination.Chord, chord) << text;
        EXPECT_EQ(combination.KeyCode, code) << text;
        EXPECT_EQ(combination.Group, group) << text;
        ++checked;
      }
    }
  }
  // Letters, digits, function keys and the keypad are named the same everywhere.
  EXPECT_GE(checked, 16 * (26 + 10 + 24 + 16));
}

// Key names that hold a "+" of their own, on made-up layouts.
struct TPlusCase {
  // Only chord and code are listed, because every case here is expected in the keypad group.
  const char* Text;
  TModChord Chord;
  int KeyCode;
};

// Passes the listing built on the fake layout straight to ParseCombination. An EUsageError becomes
// a test failure instead of escaping, so the remaining cases still run.
void ExpectParses(const std::map<int, std::string>& names, const std::vector<TPlusCase>& cases) {
  fakes::TFakeKeyboardLayout layout(names);
  const TGroupListing listing;
  for (const TPlusCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      const TCombination combination = ParseCombination(c.Text, listing);
      EXPECT_EQ(combination.Chord, c.Chord);
      EXPECT_EQ(combination.KeyCode, c.KeyCode);
      EXPECT_EQ(combination.Group, kgNumPad);
    } catch (const EUsageError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ParseCombination, KeyNamesEndingInAPlus) {
  auto names = fakes::UsPunctuationNames();
  names[0x6B] = "Num +";
  // The key name keeps its trailing "+", even with spaced, lower-case modifiers before it.
  ExpectParses(names, {{"Num +", mcNone, 0x6B},
                       {"Ctrl+Num +", mcCtrl, 0x6B},
                       {"shift + ctrl + NUM +", mcCtrlShift, 0x6B},
                       {"Alt+Ctrl+Shift+Win+Num +", mcAltCtrlShiftWin, 0x6B}});
}

// Some layouts name the key just "+": then "Ctrl++" is Ctrl with that key.
TEST(ParseCombination, AKeyNamedPlus) {
  auto names = fakes::UsPunctuationNames();
  names[0x6B] = "+";
  // The final "+" is the key itself, so "Ctrl++" is Ctrl with the key named "+".
  ExpectParses(names, {{"+", mcNone, 0x6B}, {"Ctrl++", mcCtrl, 0x6B}, {"Alt+Shift++", mcAltShift, 0x6B}});
}

TEST(ParseCombination, APlusThatStandsForNoKeyIsRefused) {
  auto names = fakes::UsPunctuationNames();
  names[0x6B] = "Num +";
  fakes::TFakeKeyboardLayout layout(names);
  const TGroupListing listing;
  // On this layout no key is named "+" or "Num". So a bare or doubled "+", "Num+" without its
  // space, the prefix "Num" and an unknown modifier must all throw.
  for (const char* text : {"Ctrl+", "Ctrl++", "+", "++", "Num+", "Ctrl+Num", "Hyper+Num +"}) {
    EXPECT_THROW(ParseCombination(text, listing), EUsageError) << text;
  }
}

}  // namespace
}  // namespace qv
