#include "model/clsKey.h"

#include <gtest/gtest.h>

#include "fakes/FakeInput.h"
#include "support/SysUtils.h"

namespace qv {
namespace {

using fakes::TFakeProbe;
using platform::THotkey;

TEST(Key, CreationNamesTheKeyAndProbesNothing) {
  TFakeProbe probe;
  TKey key(kgFunc, mcAltCtrl, 0x70);
  EXPECT_EQ(key.ModChordDisplayName(), "Alt+Ctrl");
  EXPECT_EQ(key.KeyDisplayName(), "F1");
  EXPECT_EQ(key.ModifierCount(), 2);
  EXPECT_EQ(key.ModKeys(), (TModKeys{mkAlt, mkCtrl}));
  EXPECT_EQ(key.KeyGroup(), kgFunc);
  EXPECT_EQ(key.ModChord(), mcAltCtrl);
  EXPECT_FALSE(key.Tested());
  EXPECT_TRUE(probe.Asked.empty());
}

TEST(Key, IsRegisteredProbesOnceThenTestKeyProbesAgain) {
  TFakeProbe probe({{0x0003, 0x54}});
  TKey held(kgAlpha, mcAltCtrl, 0x54);
  EXPECT_TRUE(held.IsRegistered());
  EXPECT_TRUE(held.IsRegistered());
  ASSERT_EQ(probe.Asked.size(), 1u);
  EXPECT_EQ(probe.Asked[0], (THotkey{0x0003, 0x54}));

  probe.Held.clear();  // the other program let go
  held.TestKey();
  EXPECT_EQ(probe.Asked.size(), 2u);
  EXPECT_FALSE(held.IsRegistered());

  TKey plain(kgFunc, mcNone, 0x7B);
  EXPECT_FALSE(plain.IsRegistered());
  EXPECT_EQ(probe.Asked.back(), (THotkey{0x0000, 0x7B}));  // no modifier flags at all
}

TEST(KeyList, AddGroupKeepsChordThenGroupOrder) {
  TFakeProbe probe;
  TKeyList list;
  list.AddGroup(mcWin, kgFunc);
  list.AddGroup(mcShift, kgNav);
  ASSERT_EQ(list.Count(), 24 + 19);
  EXPECT_EQ(list.Items(0).KeyCode(), 0x70);
  EXPECT_EQ(list.Items(0).ModChord(), mcWin);
  EXPECT_EQ(list.Items(23).KeyCode(), 0x87);
  EXPECT_EQ(list.Items(24).KeyCode(), 0x0D);
  EXPECT_EQ(list.Items(24).ModChordDisplayName(), "Shift");
  EXPECT_EQ(list.Items(42).KeyCode(), 0x5D);
  EXPECT_THROW(list.Items(43), EListError);
  EXPECT_THROW(list.Items(-1), EListError);
  EXPECT_TRUE(probe.Asked.empty());
}

// The run's order: groups in TKeyGroup order, chords inside in TModChord order,
// whatever order the sets were built in; appended after what the list holds.
TEST(KeyList, AddCombinationsPutsGroupsOutsideAndChordsInside) {
  TFakeProbe probe;
  TKeyList list;
  list.AddGroup(mcNone, kgNum);
  list.AddCombinations(TModChords{mcCtrl, mcAlt}, TKeyGroups{kgFunc, kgAlpha});
  ASSERT_EQ(list.Count(), 10 + 2 * 26 + 2 * 24);
  struct TBlock {
    int First;
    int Size;
    TModChord Chord;
    TKeyGroup Group;
    int FirstCode;
  };
  const TBlock blocks[] = {{0, 10, mcNone, kgNum, 0x30},
                           {10, 26, mcAlt, kgAlpha, 0x41},
                           {36, 26, mcCtrl, kgAlpha, 0x41},
                           {62, 24, mcAlt, kgFunc, 0x70},
                           {86, 24, mcCtrl, kgFunc, 0x70}};
  for (const TBlock& block : blocks) {
    for (int i = 0; i < block.Size; ++i) {
      const TKey& key = list.Items(block.First + i);
      EXPECT_EQ(key.ModChord(), block.Chord) << block.First + i;
      EXPECT_EQ(key.KeyGroup(), block.Group) << block.First + i;
      EXPECT_EQ(key.KeyCode(), block.FirstCode + i) << block.First + i;
    }
  }
  EXPECT_FALSE(list.Tested());

  TKeyList empty;
  empty.AddCombinations(TModChords{}, TKeyGroups{kgAlpha});
  empty.AddCombinations(TModChords{mcAlt}, TKeyGroups{});
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_TRUE(probe.Asked.empty());
}

TEST(KeyList, CountsFollowTheProbeAndResetOnEveryChange) {
  TFakeProbe probe({{0x0008, 0x70}, {0x0008, 0x87}});
  TKeyList list;
  list.AddGroup(mcWin, kgFunc);
  EXPECT_EQ(list.ActiveKeyCount(), 0);  // not probed yet
  EXPECT_EQ(list.InactiveKeyCount(), 0);
  EXPECT_TRUE(probe.Asked.empty()) << "counting an untested list must not probe";

  list.DetectActiveKeys(probe);
  ASSERT_EQ(probe.Asked.size(), 24u);  // each key once, in list order
  for (int i = 0; i < 24; ++i) EXPECT_EQ(probe.Asked[i].KeyCode, static_cast<std::uint32_t>(0x70 + i));
  EXPECT_EQ(list.ActiveKeyCount(), 2);
  EXPECT_EQ(list.InactiveKeyCount(), 22);
  EXPECT_EQ(probe.Asked.size(), 24u) << "counting must not probe again";
  EXPECT_TRUE(list.Items(0).IsRegistered());
  EXPECT_FALSE(list.Items(1).IsRegistered());

  list.Add(std::make_unique<TKey>(kgNum, mcNone, 0x30));
  EXPECT_EQ(list.ActiveKeyCount(), 0);
  EXPECT_EQ(list.InactiveKeyCount(), 0);
  list.DetectActiveKeys(probe);
  EXPECT_EQ(list.ActiveKeyCount() + list.InactiveKeyCount(), list.Count());

  list.Clear();
  list.DetectActiveKeys(probe);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ActiveKeyCount(), 0);
  EXPECT_EQ(list.InactiveKeyCount(), 0);
}

}  // namespace
}  // namespace qv
