#include "model/HotkeyWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fakes/FakeInput.h"
#include "model/HotkeyText.h"

namespace qv {
namespace {

using fakes::TFakeProbe;
using platform::THotkey;

constexpr THotkey AltCtrlT{0x3, 0x54};
constexpr THotkey AltCtrlA{0x3, 0x41};
constexpr THotkey WinF12{0x8, 0x7B};
constexpr THotkey WinF1{0x8, 0x70};
constexpr THotkey ShiftA{0x4, 0x41};  // not among the watched chords

// "Alt+Ctrl+T held" for each change of a round.
std::vector<std::string> Changes(const std::vector<TKey*>& keys) {
  std::vector<std::string> texts;
  for (TKey* key : keys) {
    texts.push_back(CombinationText(key->ModChord(), key->KeyCode()) + (key->IsRegistered() ? " held" : " free"));
  }
  return texts;
}

using TTexts = std::vector<std::string>;

// The runs of the fake system, which read no owners.
struct TFakeRun {
  explicit TFakeRun(TFakeProbe& probe) : Session(probe.Probes()), Run(Session, Sources) {}
  TProbeSession Session;
  TOwnerSources Sources;
  THotkeyTestRun Run;
};

TEST(HotkeyWatch, FirstRoundSetsTheStartThenEachChangeIsToldOnceInListOrder) {
  TFakeProbe probe({AltCtrlT, WinF12, ShiftA});
  TFakeRun run(probe);
  THotkeyWatch watch(TModChords{mcWin, mcAltCtrl}, TKeyGroups{kgFunc, kgAlpha});
  ASSERT_EQ(watch.Count(), 2 * 26 + 2 * 24);
  EXPECT_EQ(watch.HeldCount(), 0);
  EXPECT_TRUE(probe.Asked.empty());

  EXPECT_TRUE(watch.Round(run.Run).empty());
  EXPECT_EQ(watch.HeldCount(), 2);
  EXPECT_EQ(probe.Asked.size(), 100u);  // every combination, once
  EXPECT_TRUE(watch.Round(run.Run).empty());
  EXPECT_EQ(probe.Asked.size(), 200u);

  // Another program takes two and lets one go, all between two rounds.
  probe.Held = {WinF12, ShiftA, WinF1, AltCtrlA};
  // Alphabetical before function keys, Win before Alt+Ctrl within a group.
  EXPECT_EQ(Changes(watch.Round(run.Run)), (TTexts{"Alt+Ctrl+A held", "Alt+Ctrl+T free", "Win+F1 held"}));
  EXPECT_EQ(watch.HeldCount(), 3);
  EXPECT_TRUE(watch.Round(run.Run).empty());

  // Gone and back again: each round tells its own change.
  probe.Held = {WinF12, ShiftA, AltCtrlA};
  EXPECT_EQ(Changes(watch.Round(run.Run)), (TTexts{"Win+F1 free"}));
  probe.Held = {WinF12, ShiftA, AltCtrlA, WinF1};
  EXPECT_EQ(Changes(watch.Round(run.Run)), (TTexts{"Win+F1 held"}));

  // Everything let go at once.
  probe.Held.clear();
  EXPECT_EQ(Changes(watch.Round(run.Run)), (TTexts{"Alt+Ctrl+A free", "Win+F1 free", "Win+F12 free"}));
  EXPECT_EQ(watch.HeldCount(), 0);
  EXPECT_TRUE(watch.Round(run.Run).empty());
}

TEST(HotkeyWatch, CombinationsHeldFromTheStartAreNoChange) {
  TFakeProbe probe({AltCtrlT});
  TFakeRun run(probe);
  THotkeyWatch watch(TModChords{mcAltCtrl}, TKeyGroups{kgAlpha});
  EXPECT_TRUE(watch.Round(run.Run).empty());
  EXPECT_EQ(watch.HeldCount(), 1);
  probe.Held.clear();
  EXPECT_EQ(Changes(watch.Round(run.Run)), (TTexts{"Alt+Ctrl+T free"}));
}

TEST(HotkeyWatch, NothingChosenIsNothingToWatch) {
  TFakeProbe probe({AltCtrlT});
  TFakeRun run(probe);
  THotkeyWatch watch(TModChords{}, TKeyGroups{kgAlpha});
  EXPECT_EQ(watch.Count(), 0);
  EXPECT_TRUE(watch.Round(run.Run).empty());
  EXPECT_TRUE(watch.Round(run.Run).empty());
}

// The rounds' pace: each starts an interval after the one before was due; a
// round that overran is followed by one at once, and then the pace goes on
// from there, with no burst of the rounds it overran.
TEST(HotkeyWatch, RoundsKeepTheirPaceAndASlowOneIsNotMadeUpFor) {
  using namespace std::chrono;
  using Ms = milliseconds;
  const steady_clock::time_point zero{};
  const auto startsOf = [&](const std::vector<Ms>& durations) {
    std::vector<long long> starts;
    steady_clock::time_point due = zero;
    steady_clock::time_point start = zero;
    for (const Ms duration : durations) {
      starts.push_back(duration_cast<Ms>(start - zero).count());
      const steady_clock::time_point now = start + duration;
      due = NextRoundDue(due, Ms(1000), now);
      EXPECT_GE(due, now);
      start = due;
    }
    return starts;
  };
  EXPECT_EQ(startsOf({Ms(100), Ms(999), Ms(1000), Ms(100)}), (std::vector<long long>{0, 1000, 2000, 3000}));
  EXPECT_EQ(startsOf({Ms(100), Ms(100), Ms(3500), Ms(100), Ms(100), Ms(100)}),
            (std::vector<long long>{0, 1000, 2000, 5500, 6500, 7500}));
}

}  // namespace
}  // namespace qv
