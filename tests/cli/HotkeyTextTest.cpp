// Written combinations whose key names hold a "+" of their own.

#include "cli/HotkeyText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/FakeInput.h"

namespace qv {
namespace {

using cli::EUsageError;
using cli::ParseCombination;

struct TCase {
  const char* Text;
  TModChord Chord;
  int KeyCode;
};

void ExpectParses(const std::map<int, std::string>& names, const std::vector<TCase>& cases) {
  testing::TFakeKeyboardLayout layout(names);
  const TGroupListing listing;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      const cli::TCombination combination = ParseCombination(c.Text, listing);
      EXPECT_EQ(combination.Chord, c.Chord);
      EXPECT_EQ(combination.KeyCode, c.KeyCode);
      EXPECT_EQ(combination.Group, kgNumPad);
    } catch (const EUsageError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ParseCombination, KeyNamesEndingInAPlus) {
  auto names = testing::UsPunctuationNames();
  names[0x6B] = "Num +";
  ExpectParses(names, {{"Num +", mcNone, 0x6B},
                       {"Ctrl+Num +", mcCtrl, 0x6B},
                       {"shift + ctrl + NUM +", mcCtrlShift, 0x6B},
                       {"Alt+Ctrl+Shift+Win+Num +", mcAltCtrlShiftWin, 0x6B}});
}

// Some layouts name the key just "+": then "Ctrl++" is Ctrl with that key.
TEST(ParseCombination, AKeyNamedPlus) {
  auto names = testing::UsPunctuationNames();
  names[0x6B] = "+";
  ExpectParses(names, {{"+", mcNone, 0x6B}, {"Ctrl++", mcCtrl, 0x6B}, {"Alt+Shift++", mcAltShift, 0x6B}});
}

TEST(ParseCombination, APlusThatStandsForNoKeyIsRefused) {
  auto names = testing::UsPunctuationNames();
  names[0x6B] = "Num +";
  testing::TFakeKeyboardLayout layout(names);
  const TGroupListing listing;
  for (const char* text : {"Ctrl+", "Ctrl++", "+", "++", "Num+", "Ctrl+Num", "Hyper+Num +"}) {
    EXPECT_THROW(ParseCombination(text, listing), EUsageError) << text;
  }
}

}  // namespace
}  // namespace qv
