#pragma once
// Another program holding hotkeys on the test's X display: the helper
// x11_hotkey_holder of the build, which grabs what its arguments name and
// prints "ready" once every grab was granted.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/Process.h"
#include "platform/HotkeyProbe.h"
#include "platform/x11/VirtualKeyMap.h"

namespace qv::testing {

// Modifier flags of the Windows hotkey call, as the probe takes them.
inline constexpr std::uint16_t FlagAlt = 0x1;
inline constexpr std::uint16_t FlagCtrl = 0x2;
inline constexpr std::uint16_t FlagShift = 0x4;
inline constexpr std::uint16_t FlagWin = 0x8;

// The holder's argument that grabs a combination the way the probe tries it:
// every key of the virtual-key code, under every lock-modifier variant.
inline std::string HolderArgOf(const platform::THotkey& hotkey) {
  std::string arg;
  const std::pair<std::uint16_t, const char*> words[] = {
      {FlagAlt, "alt+"}, {FlagCtrl, "ctrl+"}, {FlagShift, "shift+"}, {FlagWin, "win+"}};
  for (const auto& [flag, word] : words) {
    if (hotkey.Modifiers & flag) arg += word;
  }
  arg += "locks:";
  const platform::x11::TVirtualKeyMapping* mapping = platform::x11::FindVirtualKey(static_cast<int>(hotkey.KeyCode));
  if (!mapping) return {};
  char key[32];
  if (mapping->EvdevCode != 0) {
    std::snprintf(key, sizeof key, "#%u", static_cast<unsigned>(platform::x11::EvdevToX11KeyCode(mapping->EvdevCode)));
  } else {
    std::snprintf(key, sizeof key, "0x%x", static_cast<unsigned>(mapping->Keysym));
  }
  return arg + key;
}

class THotkeyHolder {
 public:
  explicit THotkeyHolder(std::vector<std::string> args) {
    args.insert(args.begin(), BuildExecutable("x11_hotkey_holder"));
    const char* display = std::getenv("DISPLAY");
    FProcess = std::make_unique<TBackgroundProcess>(args, TEnvironment{{"DISPLAY", display ? display : ""}});
    FReady = FProcess->WaitForLine("ready", 60000);
  }
  // True once every grab was granted; false when one was refused.
  bool Ready() const { return FReady; }
  std::string Output() const { return FProcess->Output(); }
  // Waits until one of its grabs has brought it a press.
  bool WaitForPress(int timeoutMs = 5000) {
    return FProcess->WaitForOutput([](const std::string& out) { return out.find("pressed ") != std::string::npos; },
                                   timeoutMs);
  }
  long Pid() const { return FProcess->Pid(); }

 private:
  std::unique_ptr<TBackgroundProcess> FProcess;
  bool FReady = false;
};

}  // namespace qv::testing
