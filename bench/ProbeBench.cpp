// Times a full test run's worth of probing -- every chord with every key of
// every group, 2000 combinations -- through the native probe: once as one batch
// (which a probe may pipeline) and once one combination at a time. Prints the
// median of several rounds of each and their ratio.
//
//   probe_bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <vector>

#include "model/QVdecl.h"
#include "model/clsKey.h"
#include "platform/HotkeyProbe.h"

#include "BenchTiming.h"

using namespace qv::bench;

int main(int argc, char** argv) {
  using namespace qv;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

  TModChords chords;
  for (TModChord chord : AllModChords) chords.Include(chord);
  TKeyGroups groups;
  for (TKeyGroup group : AllKeyGroups) groups.Include(group);
  TKeyList list;
  list.AddCombinations(chords, groups);
  std::vector<platform::THotkey> hotkeys;
  for (int i = 0; i < list.Count(); ++i) hotkeys.push_back(HotkeyOf(list.Items(i).ModChord(), list.Items(i).KeyCode()));

  try {
    platform::IHotkeyProbe& probe = platform::HotkeyProbe();
    std::vector<bool> batchAnswers;
    std::vector<bool> singleAnswers(hotkeys.size());
    std::vector<double> batch;
    std::vector<double> single;
    std::vector<double> building;
    for (int round = 0; round < rounds; ++round) {
      // What a test run of the window does before it probes: the key list with every key's name.
      building.push_back(Milliseconds([&] {
        TKeyList again;
        again.AddCombinations(chords, groups);
      }));
      batch.push_back(Milliseconds([&] { batchAnswers = probe.AreHeld(hotkeys); }));
      single.push_back(Milliseconds([&] {
        for (std::size_t i = 0; i < hotkeys.size(); ++i) singleAnswers[i] = probe.IsHeld(hotkeys[i]);
      }));
      if (batchAnswers != singleAnswers) {
        std::cerr << "probe_bench: the batch and the single answers differ\n";
        return 1;
      }
    }
    const long held = std::count(batchAnswers.begin(), batchAnswers.end(), true);
    const double batchMedian = Median(batch);
    const double singleMedian = Median(single);
    std::cout << std::fixed << std::setprecision(1) << hotkeys.size() << " combinations, " << held << " held, "
              << rounds << " rounds\n"
              << "one batch (pipelined where the probe can): median " << std::setprecision(3) << batchMedian
              << " ms\n"
              << std::setprecision(1)
              << "one at a time:                            median " << singleMedian << " ms\n"
              << "ratio: " << std::setprecision(2) << singleMedian / batchMedian << "\n"
              << std::setprecision(1) << "building the key list (with key names): median " << Median(building)
              << " ms\n";
  } catch (const platform::EProbeUnavailable& e) {
    std::cerr << "probe_bench: " << e.what() << '\n';
    return 3;
  }
  return 0;
}
