#pragma once
// Another program holding hotkeys: the win32_hotkey_holder tool, running until
// the object goes away.

#include <cstdio>
#include <string>
#include <vector>

#include "common/Process.h"
#include "platform/HotkeyProbe.h"

namespace qv::testing {

// The tool's MODS:VK form.
inline std::string HolderArgument(const platform::THotkey& hotkey) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%X:0x%X", static_cast<unsigned>(hotkey.Modifiers),
                static_cast<unsigned>(hotkey.KeyCode));
  return text;
}

// Which build of the tool runs: this build's own, or the one of the other
// bitness beside it (bin/32-bit in the 64-bit build, bin/64-bit in the 32-bit one).
enum THolderBitness { hbOwn, hbOther };

class THotkeyHolder {
 public:
  // With `window`, it shows a window of its own, for key presses to go to.
  // With `stall`, it takes no message once ready; with `hook` it holds the
  // combinations through a low-level keyboard hook (see the tool).
  explicit THotkeyHolder(const std::vector<platform::THotkey>& hotkeys, bool window = false,
                         THolderBitness bitness = hbOwn, bool stall = false, bool hook = false)
      : FProcess(Arguments(hotkeys, window, bitness, stall, hook)) {}

  // True once every hotkey is registered; false when one was refused.
  bool WaitUntilReady() { return FProcess.WaitForLine("ready", 60000); }
  // The system could not start it at all: a program of a bitness that the
  // machine cannot run.
  bool NotStarted() const { return FProcess.Pid() <= 0; }
  std::string Output() const { return FProcess.Output(); }
  long Pid() const { return FProcess.Pid(); }
  // The title of its window, when it shows one.
  std::string WindowTitle() const { return "win32_hotkey_holder " + std::to_string(Pid()); }
  // Whether it has taken `times` WM_HOTKEY messages of the combination from
  // its queue so far, waiting at most timeoutMs for them.
  bool Received(const platform::THotkey& hotkey, int times, int timeoutMs) {
    const std::string line = "hotkey " + HolderArgument(hotkey);
    return FProcess.WaitForOutput(
        [&](const std::string& out) {
          int seen = 0;
          for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
            const std::size_t end = at + line.size();
            if (end < out.size() && (out[end] == '\r' || out[end] == '\n')) ++seen;
          }
          return seen >= times;
        },
        timeoutMs);
  }

 private:
  static std::vector<std::string> Arguments(const std::vector<platform::THotkey>& hotkeys, bool window,
                                            THolderBitness bitness, bool stall, bool hook) {
    const char* folder = bitness == hbOwn ? "" : sizeof(void*) == 8 ? "32-bit\\" : "64-bit\\";
    std::vector<std::string> argv{ExecutableDir() + folder + "win32_hotkey_holder.exe"};
    if (window) argv.push_back("--window");
    if (stall) argv.push_back("--stall");
    if (hook) argv.push_back("--hook");
    for (const platform::THotkey& hotkey : hotkeys) argv.push_back(HolderArgument(hotkey));
    return argv;
  }

  TBackgroundProcess FProcess;
};

}  // namespace qv::testing
