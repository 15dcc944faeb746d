// Times a press of a held combination until the press observer answers who
// holds it: the key goes in as the keyboard's would (SendInput), the holder's
// hook reports, the observer names the program. Another program must hold
// Alt+Ctrl+T (scripts/bench starts one). Prints the median and the spread of
// the presses, in milliseconds.
//
//   press_bench [PRESSES]

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <vector>

#include "platform/SystemProbes.h"

#include "BenchTiming.h"

using namespace qv::bench;

namespace {

void Key(WORD key, bool up, std::vector<INPUT>& inputs) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  inputs.push_back(input);
}

void PressAltCtrlT() {
  std::vector<INPUT> inputs;
  for (WORD key : {WORD(VK_CONTROL), WORD(VK_MENU), WORD(0x54)}) Key(key, false, inputs);
  for (WORD key : {WORD(0x54), WORD(VK_MENU), WORD(VK_CONTROL)}) Key(key, true, inputs);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  try {
    const platform::TSystemProbes system = platform::CreateNativeProbes();
    std::unique_ptr<platform::IPressObserver> observer = system.Watch->ObservePresses(platform::TObserveOptions{});
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
      const auto start = Clock::now();
      PressAltCtrlT();
      const std::optional<platform::TObservedPress> press = observer->NextPress(std::chrono::seconds(5));
      const double elapsed = Since(start);
      if (!press || !press->Held) {
        std::cerr << "press_bench: press " << i + 1 << (press ? " was seen as not held" : " was not seen")
                  << "; is Alt+Ctrl+T held by another program?\n";
        return 1;
      }
      times.push_back(elapsed);
      // The keys' release, if late, is no part of the next press.
      observer->NextPress(std::chrono::milliseconds(20));
    }
    std::sort(times.begin(), times.end());
    std::cout << std::fixed << std::setprecision(2) << "press to answer, " << presses
              << " presses of a held combination: median " << Median(times) << " ms, 10th-90th percentile "
              << times[times.size() / 10] << "-" << times[times.size() * 9 / 10] << " ms, fastest " << times.front()
              << " ms, slowest " << times.back() << " ms\n";
  } catch (const std::exception& e) {
    std::cerr << "press_bench: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
