/*
 * Checks how TGroupListing sorts key codes into groups and writes their names, using a fake
 * keyboard layout that supplies the names and the punctuation codes. The expected values pin down
 * the order of codes in each group, the count of each group and the total, and the text of each
 * group's name line. They also cover what happens when the layout lacks a character, and the error
 * raised by an index outside a group.
 */
#include "model/clsGroupListing.h"

#include <gtest/gtest.h>

#include "fakes/FakeInput.h"
#include "support/SysUtils.h"

namespace qv {
namespace {

using fakes::TFakeKeyboardLayout;

// Starts from the fake US punctuation names and adds names for the navigation and keypad codes
// whose names the tests below spell out.
std::map<int, std::string> UsLayout() {
  auto names = fakes::UsPunctuationNames();
  names[0x2C] = "Print Screen";
  names[0x91] = "Scroll Lock";
  names[0x14] = "Caps Lock";
  names[0x6A] = "Num *";
  names[0x6B] = "Num +";
  names[0x6D] = "Num -";
  names[0x6E] = "Num Del";
  names[0x6F] = "Num /";
  return names;
}

TEST(GroupListing, CodesOfEveryGroupInTestOrder) {
  TFakeKeyboardLayout layout(UsLayout());
  const TGroupListing listing;
  // Builds an inclusive range, so range(0x41, 0x5A) holds 26 codes.
  auto range = [](int first, int last) {
    std::vector<int> codes;
    for (int c = first; c <= last; ++c) codes.push_back(c);
    return codes;
  };
  EXPECT_EQ(listing.KeyList(kgAlpha), range(0x41, 0x5A));
  EXPECT_EQ(listing.KeyList(kgFunc), range(0x70, 0x87));
  EXPECT_EQ(listing.KeyList(kgMedia), range(0xA6, 0xB7));
  // Navigation and punctuation codes are not ascending. The whole vector is compared, so the
  // listing's order is part of what is checked.
  EXPECT_EQ(listing.KeyList(kgNav),
            (std::vector<int>{13, 27, 9, 33, 34, 35, 36, 37, 39, 38, 40, 45, 46, 44, 144, 145, 19, 20, 93}));
  EXPECT_EQ(listing.KeyList(kgNum), range(0x30, 0x39));
  EXPECT_EQ(listing.KeyList(kgNumPad), range(0x60, 0x6F));
  EXPECT_EQ(listing.KeyList(kgPunct),
            (std::vector<int>{0xBC, 0xBE, 0xBF, 0xBA, 0xDE, 0xDB, 0xDD, 0xDC, 0xC0, 0xBD, 0xBB, 0x20}));

  // Indexed by the group's value, so this array must follow the enumeration's order of groups.
  // 26+24+18+19+10+16+12 gives the 125 checked below.
  const int sizes[] = {26, 24, 18, 19, 10, 16, 12};
  for (TKeyGroup g : AllKeyGroups) EXPECT_EQ(listing.CountOf(g), sizes[g]) << KeyGroupName(g);
  EXPECT_EQ(listing.TotalCount(), 125);
}

TEST(GroupListing, NameLinesJoinTheKeyNamesWithSingleSpaces) {
  TFakeKeyboardLayout layout(UsLayout());
  const TGroupListing listing;
  const std::string func = listing.KeyNamesForGroup(kgFunc);
  EXPECT_EQ(func.substr(0, 9), "F1 F2 F3 ");
  EXPECT_EQ(func.substr(func.size() - 7), "F23 F24");
  // F1 to F9 give 9×2 = 18 characters and F10 to F24 give 15×3 = 45. With 23 separating spaces
  // that is 63+23 = 86.
  EXPECT_EQ(func.size(), 86u);
  EXPECT_EQ(listing.KeyNamesForGroup(kgAlpha), "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z");
  EXPECT_EQ(listing.KeyNamesForGroup(kgMedia).substr(0, 42), "Back Forward Refresh Browser Stop Search F");
  EXPECT_EQ(listing.KeyNamesForGroup(kgMedia).substr(listing.KeyNamesForGroup(kgMedia).size() - 23),
            "Launch App1 Launch App2");
  EXPECT_EQ(listing.KeyNamesForGroup(kgNav),
            "Enter Esc Tab PgUp PgDn End Home Left Right Up Down Ins Del Print Screen Num Lock Scroll Lock Pause "
            "Caps Lock Menu");
  EXPECT_EQ(listing.KeyNamesForGroup(kgNumPad),
            "Num 0 Num 1 Num 2 Num 3 Num 4 Num 5 Num 6 Num 7 Num 8 Num 9 Num * Num + Separator Num - Num Del Num /");
  EXPECT_EQ(listing.KeyNamesForGroup(kgPunct), ", . / ; ' [ ] \\ ` - = Space");
}

// Punctuation codes are found by the character the layout gives them, not fixed. The erased grave
// accent and the slash that no key now carries leave 0 in slots three and nine. The hyphen slot
// takes 0xBF, the code that now carries "-".
TEST(GroupListing, PunctuationFollowsTheLayoutAndMissingKeysGiveCodeZero) {
  auto names = fakes::UsPunctuationNames();
  names.erase(0xC0);  // no key carries the grave accent
  names[0xBF] = "-";  // the slash position carries a hyphen...
  names[0xBD] = "ß";  // ...and the hyphen position something else
  TFakeKeyboardLayout layout(names);
  const TGroupListing listing;
  EXPECT_EQ(listing.KeyList(kgPunct),
            (std::vector<int>{0xBC, 0xBE, 0, 0xBA, 0xDE, 0xDB, 0xDD, 0xDC, 0, 0xBF, 0xBB, 0x20}));
  // Unmatched characters leave empty names, hence two spaces in a row.
  EXPECT_EQ(listing.KeyNamesForGroup(kgPunct), ", .  ; ' [ ] \\  - = Space");
  // Zero entries still count, so the punctuation group keeps 12 slots and the total stays 125.
  EXPECT_EQ(listing.CountOf(kgPunct), 12);
  EXPECT_EQ(listing.TotalCount(), 125);
}

TEST(GroupListing, KeyCodeOutsideTheGroupRaisesTheListIndexError) {
  TFakeKeyboardLayout layout(UsLayout());
  const TGroupListing listing;
  // Index 25 is the last of the 26 letters. 26 is one past the end and -1 is below the start, and
  // both must throw.
  EXPECT_EQ(listing.KeyCode(kgAlpha, 25), 0x5A);
  for (int index : {26, -1}) {
    try {
      listing.KeyCode(kgAlpha, index);
      ADD_FAILURE() << "no error for index " << index;
    } catch (const EListError& e) {
      // The message embeds the offending index as given, negative sign included.
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

}  // namespace
}  // namespace qv
