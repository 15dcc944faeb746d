#include "model/HotkeyWatch.h"

namespace qv {

THotkeyWatch::THotkeyWatch(TModChords chords, TKeyGroups groups) {
  FList.AddCombinations(chords, groups);
  FLast.resize(static_cast<std::size_t>(FList.Count()));
}

std::vector<TKey*> THotkeyWatch::Round(THotkeyTestRun& run) {
  run.Run(FList, false);
  std::vector<TKey*> changed;
  for (int i = 0; i < FList.Count(); ++i) {
    TKey& key = FList.Items(i);
    const auto index = static_cast<std::size_t>(i);
    if (FStarted && FLast[index] != key.IsRegistered()) changed.push_back(&key);
    FLast[index] = key.IsRegistered();
  }
  FStarted = true;
  return changed;
}

std::chrono::steady_clock::time_point NextRoundDue(std::chrono::steady_clock::time_point due,
                                                   std::chrono::milliseconds interval,
                                                   std::chrono::steady_clock::time_point now) {
  const std::chrono::steady_clock::time_point next = due + interval;
  return next < now ? now : next;
}

}  // namespace qv
