#pragma once
// Watching combinations over time: every round probes them all again and tells
// which became held or free since the round before.

#include <chrono>
#include <vector>

#include "model/QVdecl.h"
#include "model/TestRun.h"
#include "model/clsKey.h"

namespace qv {

class THotkeyWatch {
 public:
  // The combinations of a test run of the chords and groups, in the same order.
  THotkeyWatch(TModChords chords, TKeyGroups groups);

  int Count() const { return FList.Count(); }
  // Probes every combination once through the run (without reading owners)
  // and returns the keys whose answer differs
  // from the round before, in list order. The first round returns none: there
  // is nothing yet to compare with.
  std::vector<TKey*> Round(THotkeyTestRun& run);
  // Held combinations at the last round; 0 before the first.
  int HeldCount() const { return FList.ActiveKeyCount(); }

 private:
  TKeyList FList;
  std::vector<bool> FLast;
  bool FStarted = false;
};

// When the round after one that was due at `due` is due: an interval later,
// so that rounds keep their pace; after a round that took longer than that,
// `now`: one round follows at once and the pace goes on from there, rather
// than a burst of the rounds missed.
std::chrono::steady_clock::time_point NextRoundDue(std::chrono::steady_clock::time_point due,
                                                   std::chrono::milliseconds interval,
                                                   std::chrono::steady_clock::time_point now);

}  // namespace qv
