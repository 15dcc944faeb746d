// The vocabulary's tables are stored settings and exported text: every entry is
// checked against the reference, letter for letter.

#include "model/QVdecl.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// One expected row per modifier chord, checked against every accessor: the enum value and its
// ordinal, the set of modifier keys, the hotkey flags, the stored name, the caption and the number
// of modifiers.
struct ChordRow {
  TModChord chord;
  int ordinal;
  // Alt is bit 0, Ctrl bit 1, Shift bit 2 and Win bit 3, as the one-modifier rows show; Alt+Shift
  // is then 0b0001 | 0b0100 = 0b0101.
  std::uint8_t keyBits;
  // The hotkey flags use the same bit for each modifier as keyBits, so in every row the two
  // columns hold the same number (Alt+Shift: 0b0101 and 0x0005).
  std::uint16_t flags;
  const char* name;
  // Only the no-modifier row and the four one-modifier rows carry an "&" accelerator mark; the
  // other captions equal their names.
  const char* caption;
  int count;
};

// Rows run in ordinal order, which groups the chords by size: none, the four single modifiers, the
// six pairs, the four triples, then all four.
const ChordRow ChordTable[] = {
    {mcNone, 0, 0b0000, 0x0000, "(no modifier)", "N&o modifier", 0},
    {mcAlt, 1, 0b0001, 0x0001, "Alt", "&Alt", 1},
    {mcCtrl, 2, 0b0010, 0x0002, "Ctrl", "&Ctrl", 1},
    {mcShift, 3, 0b0100, 0x0004, "Shift", "&Shift", 1},
    {mcWin, 4, 0b1000, 0x0008, "Win", "&Win", 1},
    {mcAltCtrl, 5, 0b0011, 0x0003, "Alt+Ctrl", "Alt+Ctrl", 2},
    {mcAltShift, 6, 0b0101, 0x0005, "Alt+Shift", "Alt+Shift", 2},
    {mcAltWin, 7, 0b1001, 0x0009, "Alt+Win", "Alt+Win", 2},
    {mcCtrlShift, 8, 0b0110, 0x0006, "Ctrl+Shift", "Ctrl+Shift", 2},
    {mcCtrlWin, 9, 0b1010, 0x000A, "Ctrl+Win", "Ctrl+Win", 2},
    {mcShiftWin, 10, 0b1100, 0x000C, "Shift+Win", "Shift+Win", 2},
    {mcAltCtrlShift, 11, 0b0111, 0x0007, "Alt+Ctrl+Shift", "Alt+Ctrl+Shift", 3},
    {mcAltCtrlWin, 12, 0b1011, 0x000B, "Alt+Ctrl+Win", "Alt+Ctrl+Win", 3},
    {mcAltShiftWin, 13, 0b1101, 0x000D, "Alt+Shift+Win", "Alt+Shift+Win", 3},
    {mcCtrlShiftWin, 14, 0b1110, 0x000E, "Ctrl+Shift+Win", "Ctrl+Shift+Win", 3},
    {mcAltCtrlShiftWin, 15, 0b1111, 0x000F, "Alt+Ctrl+Shift+Win", "Alt+Ctrl+Shift+Win", 4},
};

TEST(QVdecl, ChordTableMatchesEveryRow) {
  // ASSERT rather than EXPECT: a table of the wrong length stops here, before the loop indexes
  // AllModChords with row.ordinal.
  ASSERT_EQ(std::size(ChordTable), static_cast<std::size_t>(ModChordCount));
  for (const ChordRow& row : ChordTable) {
    // Tags each failure inside the loop with the row's name, which EXPECT_EQ alone would not
    // print.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<int>(row.chord), row.ordinal);
    // Indexing AllModChords by each ordinal checks that it lists the chords in ordinal order with
    // none left out.
    EXPECT_EQ(AllModChords[row.ordinal], row.chord);
    EXPECT_EQ(ModChordToModKeys(row.chord).ToBits(), row.keyBits);
    // Goes through the key set, so a wrong flag shows up whether the chord-to-keys mapping or the
    // keys-to-flags mapping is off.
    EXPECT_EQ(ModKeysToHotKeyModifiers(ModChordToModKeys(row.chord)), row.flags);
    EXPECT_EQ(ModChordName(row.chord), row.name);
    EXPECT_EQ(ModChordCaption(row.chord), row.caption);
    EXPECT_EQ(ModChordModifierCount(row.chord), row.count);
  }
}

TEST(QVdecl, NameTablesMatchEveryEntry) {
  // Copies any container of texts into std::string values, so tables of const char* compare by
  // content against the vector literals below rather than by pointer.
  auto texts = [](const auto& table) { return std::vector<std::string>(table.begin(), table.end()); };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(ModKeyNames), (V{"Alt", "Ctrl", "Shift", "Win"}));
  EXPECT_EQ(texts(ModKeyCaptions), (V{"&Alt", "&Ctrl", "&Shift", "&Win"}));
  EXPECT_EQ(texts(KeyGroupNames), (V{"Alphabetical", "Function key", "Media and browser", "Navigation and control",
                                     "Number", "Numeric keypad", "Punctuation"}));
  EXPECT_EQ(texts(KeyGroupCaptions),
            (V{"Alphab&etical (a-z)", "&Function keys (F1-F12)", "Me&dia and browser", "Na&vigation and control",
               "&Numbers (0-9)", "Nu&meric keypad", "&Punctuation"}));
  EXPECT_EQ(texts(ShowActiveFilterNames), (V{"All keys", "Active keys", "Inactive keys"}));
  EXPECT_EQ(texts(ModFilterNames), (V{"Any modifier", "Alt", "Ctrl", "Shift", "No modifier"}));
  EXPECT_EQ(texts(ReleaseTypeNames), (V{"stable", "beta", "preview"}));

  // Each accessor must give the same text as its table at the enum's index, for every key group.
  for (TKeyGroup g : AllKeyGroups) {
    EXPECT_EQ(KeyGroupName(g), KeyGroupNames[g]);
    EXPECT_EQ(KeyGroupCaption(g), KeyGroupCaptions[g]);
  }
  for (std::uint8_t f = 0; f < ShowActiveFilterCount; ++f) EXPECT_EQ(ShowActiveFilterName(f), ShowActiveFilterNames[f]);
  for (std::uint8_t i = 0; i < ModFilterCount; ++i) EXPECT_EQ(ModFilterName(i), ModFilterNames[i]);
  EXPECT_EQ(ReleaseTypeName(rtBeta), "beta");
  // The build under test is expected to be a stable release.
  EXPECT_EQ(ReleaseTypeName(BuildReleaseType), "stable");
}

TEST(QVdecl, EnumerationOrdinalsAndStorage) {
  EXPECT_EQ(sizeof(TModKey), 1u);
  EXPECT_EQ(sizeof(TModChord), 1u);
  EXPECT_EQ(sizeof(TKeyGroup), 1u);
  // A set of the 16 chords takes 16 bits, two bytes; the 7 key groups fit a one-byte set.
  EXPECT_EQ(sizeof(TModChords), 2u);
  EXPECT_EQ(sizeof(TKeyGroups), 1u);
  const std::vector<int> groups(AllKeyGroups.begin(), AllKeyGroups.end());
  EXPECT_EQ(groups, (std::vector<int>{kgAlpha, kgFunc, kgMedia, kgNav, kgNum, kgNumPad, kgPunct}));
  // First and last ordinal of each enumeration: key groups 0 to 6, filters 0 to 2, release types 0
  // to 2.
  EXPECT_EQ((std::vector<int>{kgAlpha, kgPunct, afShowAll, afShowOnlyInactive, rtStable, rtPreview}),
            (std::vector<int>{0, 6, 0, 2, 0, 2}));
  // A set puts member n at bit 1 << n: mcNone (0) gives 0x0001 and mcAltCtrlShiftWin (15) gives
  // 0x8000, together 0x8001.
  EXPECT_EQ((TModChords{mcNone, mcAltCtrlShiftWin}).ToBits(), 0x8001);
  // kgFunc (1) gives 0x02 and kgPunct (6) gives 0x40, together 0x42.
  EXPECT_EQ((TKeyGroups{kgFunc, kgPunct}).ToBits(), 0x42);
}

TEST(QVdecl, CountModKeysLooksOnlyAtTheFourModifierBits) {
  EXPECT_EQ(CountModKeys(TModKeys::FromBits(0xFF)), 4);
  EXPECT_EQ(CountModKeys(TModKeys::FromBits(0xF0)), 0);
  // 0x35 is 0011 0101; its low four bits, 0101, are Alt and Shift, giving 2, and the set bits
  // above them are ignored.
  EXPECT_EQ(CountModKeys(TModKeys::FromBits(0x35)), 2);
  // Bits above the four modifiers never turn into hotkey flags either.
  EXPECT_EQ(ModKeysToHotKeyModifiers(TModKeys::FromBits(0xF2)), 0x0002);
}

TEST(QVdecl, ChordsBySizeFollowTheFixedOrder) {
  // Expected ordinals per modifier count, indexed 0 to 4; within a count they rise.
  const std::vector<std::vector<int>> expected = {{0}, {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10}, {11, 12, 13, 14}, {15}};
  for (int size = 0; size <= 4; ++size) {
    std::vector<int> chords;
    // Walks AllModChords in its stored order, so the expected lists also check that order within
    // each size.
    for (TModChord c : AllModChords) {
      if (ModChordModifierCount(c) == size) chords.push_back(c);
    }
    EXPECT_EQ(chords, expected[size]) << "size " << size;
  }
}

}  // namespace
}  // namespace qv
