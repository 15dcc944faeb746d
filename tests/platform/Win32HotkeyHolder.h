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
  explicit THotkeyHolder(const std::vector<platform::THotkey>& hotkeys) : FProcess(Arguments(hotkeys)) {}

  // True once every hotkey is registered; false when one was refused.
  bool WaitUntilReady() { return FProcess.WaitForLine("ready", 60000); }
  std::string Output() const { return FProcess.Output(); }

 private:
  static std::vector<std::string> Arguments(const std::vector<platform::THotkey>& hotkeys) {
    std::vector<std::string> argv{BuildExecutable("win32_hotkey_holder")};
    for (const platform::THotkey& hotkey : hotkeys) argv.push_back(HolderArgument(hotkey));
    return argv;
  }

  TBackgroundProcess FProcess;
};

}  // namespace qv::testing
