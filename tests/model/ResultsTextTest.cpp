/*
 * Checks the text a key becomes in a results file and which keys each active filter shows; a fake
 * probe declares which hotkeys are held.
 */
#include "model/ResultsText.h"

#include <gtest/gtest.h>

#include "fakes/FakeInput.h"
#include "model/clsKey.h"

namespace qv {
namespace {

TEST(ResultsText, RowsHeaderAndLineEnds) {
  // Flags 0x0003 are Alt+Ctrl (Alt 0x0001, Ctrl 0x0002) with key 0x60, so only the Alt+Ctrl key
  // reads Yes.
  fakes::TFakeProbe probe({{0x0003, 0x60}});
  TKey free(kgNumPad, mcNone, 0x60);
  TKey held(kgNumPad, mcAltCtrl, 0x60);
  EXPECT_EQ(JoinResultCells(ResultCells(free)), "(no modifier)\tNum 0\tNo\t96\tNumeric keypad\t0");
  EXPECT_EQ(JoinResultCells(ResultCells(held)), "Alt+Ctrl\tNum 0\tYes\t96\tNumeric keypad\t2");
  EXPECT_EQ(ResultsHeaderLine(), "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count");
  // CR LF follows every line, the last included; no lines give empty text.
  EXPECT_EQ(ResultLinesToText({"a", "b\tc"}), "a\r\nb\tc\r\n");
  EXPECT_EQ(ResultLinesToText({}), "");
}

TEST(ResultsText, FilterShowsAllOrOnlyOneState) {
  // Only Alt with 0x41 is held; Alt with 0x42 is free.
  fakes::TFakeProbe probe({{0x0001, 0x41}});
  TKey held(kgAlpha, mcAlt, 0x41);
  TKey free(kgAlpha, mcAlt, 0x42);
  EXPECT_TRUE(ShowsKey(afShowAll, held));
  EXPECT_TRUE(ShowsKey(afShowAll, free));
  EXPECT_TRUE(ShowsKey(afShowOnlyActive, held));
  EXPECT_FALSE(ShowsKey(afShowOnlyActive, free));
  EXPECT_FALSE(ShowsKey(afShowOnlyInactive, held));
  EXPECT_TRUE(ShowsKey(afShowOnlyInactive, free));
}

}  // namespace
}  // namespace qv
