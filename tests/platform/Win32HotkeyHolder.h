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

class THotkeyHolder {
 public:
  // With `window`, it shows a window of its own, for key presses to go to.
  explicit THotkeyHolder(const std::vector<platform::THotkey>& hotkeys, bool window = false)
      : FProcess(Arguments(hotkeys, window)) {}

  // True once every hotkey is registered; false when one was refused.
  bool WaitUntilReady() { return FProcess.WaitForLine("ready", 60000); }
  std::string Output() const { return FProcess.Output(); }
  long Pid() const { return FProcess.Pid(); }
  // The title of its window, when it shows one.
  std::string WindowTitle() const { return "win32_hotkey_holder " + std::to_string(Pid()); }
  // Whether it has taken a WM_HOTKEY of the combination from its queue, waiting
  // at most timeoutMs for one.
  bool Received(const platform::THotkey& hotkey, int timeoutMs) {
    const std::string line = "hotkey " + HolderArgument(hotkey);
    return FProcess.WaitForOutput(
        [&](const std::string& out) {
          const std::size_t at = out.find(line);
          return at != std::string::npos && at + line.size() < out.size() && (out[at + line.size()] == '\r' ||
                                                                               out[at + line.size()] == '\n');
        },
        timeoutMs);
  }

 private:
  static std::vector<std::string> Arguments(const std::vector<platform::THotkey>& hotkeys, bool window) {
    std::vector<std::string> argv{BuildExecutable("win32_hotkey_holder")};
    if (window) argv.push_back("--window");
    for (const platform::THotkey& hotkey : hotkeys) argv.push_back(HolderArgument(hotkey));
    return argv;
  }

  TBackgroundProcess FProcess;
};

}  // namespace qv::testing
