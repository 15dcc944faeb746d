// Times the main window's test command -- F9 with all 16 chords and 7 groups
// ticked, 2000 combinations -- from the key press to the filled list, against
// the same probing alone. The window here draws nothing, so the difference is
// what the window's own work (building, filtering and handing over the rows)
// costs on top of the probe. Prints the medians of several rounds.
//
//   window_bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <vector>

#include "model/clsGroupListing.h"
#include "model/clsKey.h"
#include "persist/clsConfig.h"
#include "platform/HotkeyProbe.h"
#include "ui/FakeMainView.h"
#include "ui/frmQVmain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

template <typename Run>
double Milliseconds(Run&& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

  TQVOptions options;
  Options = &options;
  try {
    platform::IHotkeyProbe& probe = platform::HotkeyProbe();
    TModChords chords;
    for (TModChord chord : AllModChords) chords.Include(chord);
    TKeyGroups groups;
    for (TKeyGroup group : AllKeyGroups) groups.Include(group);

    TKeyList list;
    list.AddCombinations(chords, groups);
    std::vector<platform::THotkey> hotkeys;
    for (int i = 0; i < list.Count(); ++i) hotkeys.push_back(HotkeyOf(list.Items(i).ModChord(), list.Items(i).KeyCode()));

    testing::TFakeMainView view;
    ui::TFormMain form(view);
    form.SetModChords(chords);
    form.SetKeyGroups(groups);

    std::vector<double> window;
    std::vector<double> probeAlone;
    for (int round = 0; round < rounds; ++round) {
      probeAlone.push_back(Milliseconds([&] { probe.AreHeld(hotkeys); }));
      window.push_back(Milliseconds([&] { form.Execute(ui::aTestHotkeys); }));
      if (!view.Errors.empty()) {
        std::cerr << "window_bench: " << view.Errors.front() << '\n';
        return 3;
      }
    }
    std::cout << std::fixed << std::setprecision(1) << view.Rows.size() << " rows, "
              << form.Hotkeys().ActiveKeyCount() << " held, " << rounds << " rounds\n"
              << "F9 to the filled list: median " << Median(window) << " ms\n"
              << "the probe alone:       median " << Median(probeAlone) << " ms\n";
  } catch (const platform::EProbeUnavailable& e) {
    std::cerr << "window_bench: " << e.what() << '\n';
    return 3;
  }
  Options = nullptr;
  return 0;
}
