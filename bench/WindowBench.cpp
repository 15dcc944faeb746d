// Times a full test run in the Linux window -- every chord with every key
// group, 2000 combinations -- from the test command to the list drawn on the
// screen, against the probe alone on the same combinations. Counts how often
// the list is painted per run. Prints the median of several rounds.
//
//   window_bench [ROUNDS]      (on an X display)

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <vector>

#include "model/ProbeSession.h"
#include "model/clsKey.h"
#include "persist/clsConfig.h"
#include "ui/qt/QtMainView.h"
#include "ui/qt/ResultsModel.h"

#include "BenchTiming.h"

namespace {

using namespace qv::bench;

// Counts the paints of the list's viewport.
class TPaintCounter final : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

void ProcessEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  QApplication app(argc, argv);
  // The saved options are read but never written: the window is not closed.
  TProgramSettings settings([] {
    auto config = TAppConfig::Create<TQVConfig>(false);
    config->SetFlags(config->Flags().Exclude(cfDoEnsureFolders).Exclude(cfDoCommandLine));
    config->Initialize();
    return config;
  });
  try {
    TProbeSession probe;
    ui::qt::TQtMainView window;
    window.Controller().SetProbeSession(&probe);
    window.ShowWithStoredPlacement();
    ProcessEventsFor(500);
    window.Controller().SelectAllModChords();
    window.Controller().SelectAllKeyGroups();

    TKeyList keys;
    TModChords allChords;
    for (TModChord chord : AllModChords) allChords.Include(chord);
    TKeyGroups allGroups;
    for (TKeyGroup group : AllKeyGroups) allGroups.Include(group);
    keys.AddCombinations(allChords, allGroups);
    std::vector<platform::THotkey> hotkeys;
    for (int i = 0; i < keys.Count(); ++i) {
      hotkeys.push_back(HotkeyOf(keys.Items(i).ModChord(), keys.Items(i).KeyCode()));
    }

    TPaintCounter paints;
    window.ResultsView()->viewport()->installEventFilter(&paints);
    std::vector<double> probeOnly, untilFilled, untilDrawn, paintCounts;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
      const auto probeStart = Clock::now();
      const std::vector<bool> held = probe.Probe().AreHeld(hotkeys);
      probeOnly.push_back(Since(probeStart));

      paints.Count = 0;
      const auto start = Clock::now();
      window.ActionOf(ui::aTestHotkeys)->trigger();
      untilFilled.push_back(Since(start));
      while (paints.Count == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      untilDrawn.push_back(Since(start));
      ProcessEventsFor(300);
      paintCounts.push_back(paints.Count);
      rows = window.ResultsModel()->rowCount();
      if (std::count(held.begin(), held.end(), true) != window.Controller().Hotkeys().ActiveKeyCount()) {
        std::cerr << "window_bench: the window and the probe disagree\n";
        return 1;
      }
    }
    std::cout << std::fixed << std::setprecision(1) << rows << " rows, " << rounds << " rounds (medians)\n"
              << "probe alone:                          " << Median(probeOnly) << " ms\n"
              << "test command until the list is filled: " << Median(untilFilled) << " ms\n"
              << "test command until the list is drawn:  " << Median(untilDrawn) << " ms\n"
              << "paints of the list per run:            " << std::setprecision(0) << Median(paintCounts) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "window_bench: " << e.what() << '\n';
    return 3;
  }
  return 0;
}
