// Times who --list's presses on Windows: the held combinations of Alt+Ctrl
// and Alt+Shift with the letters are probed, then pressed one after another
// by the presser, as the command does, and each press is timed from its
// strokes to the hook's report that names the holder. Another program must
// hold those combinations (scripts/bench starts one with 50 of them). Prints
// the median and the spread, in milliseconds.
//
//   press_list_bench

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <vector>

#include "model/PressPlan.h"
#include "model/ProbeSession.h"
#include "model/clsKey.h"
#include "platform/SystemProbes.h"

#include "BenchTiming.h"

using namespace qv::bench;

namespace {

// Times each press of the presser it wraps.
class TTimedPresser final : public qv::platform::IHotkeyPresser {
 public:
  explicit TTimedPresser(qv::platform::IHotkeyPresser& presser) : FPresser(presser) {}
  qv::platform::TOwnPress Press(const qv::platform::THotkey& hotkey,
                                const std::vector<qv::platform::TKeyStroke>& strokes,
                                std::chrono::milliseconds wait) override {
    const auto start = Clock::now();
    const qv::platform::TOwnPress answer = FPresser.Press(hotkey, strokes, wait);
    Times.push_back(Since(start));
    return answer;
  }
  std::vector<double> Times;

 private:
  qv::platform::IHotkeyPresser& FPresser;
};

}  // namespace

int main() {
  using namespace qv;
  try {
    TProbeSession session(platform::CreateNativeProbes());
    TKeyList list;
    list.AddCombinations({mcAltCtrl, mcAltShift}, {kgAlpha});
    list.DetectActiveKeys(session.Probe());
    const TPressChoice choice = ChoosePresses(list);
    if (choice.Press.empty()) {
      std::cerr << "press_list_bench: nothing of Alt+Ctrl and Alt+Shift with the letters is held\n";
      return 1;
    }
    std::unique_ptr<platform::IHotkeyPresser> presser = session.Watch().PressHeld();
    TTimedPresser timed(*presser);
    const TPressOutcome outcome = PressChosen(choice, timed, std::chrono::milliseconds(1000));
    presser.reset();
    const auto named = std::count_if(outcome.Answers.begin(), outcome.Answers.end(),
                                     [](const platform::TOwnPress& a) { return a.Result == platform::oprNamed; });
    if (outcome.Interrupted || named != static_cast<long>(choice.Press.size())) {
      std::cerr << "press_list_bench: " << named << " of " << choice.Press.size() << " held combinations named"
                << (outcome.Interrupted ? " (stopped by the user's input)" : "") << "\n";
      return 1;
    }
    std::vector<double> times = timed.Times;
    std::sort(times.begin(), times.end());
    std::cout << std::fixed << std::setprecision(2) << "who --list presses, " << times.size()
              << " held combinations named: median " << Median(times) << " ms, 10th-90th percentile "
              << times[times.size() / 10] << "-" << times[times.size() * 9 / 10] << " ms, fastest " << times.front()
              << " ms, slowest " << times.back() << " ms\n";
  } catch (const std::exception& e) {
    std::cerr << "press_list_bench: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
