#include "platform/HotkeyProbe.h"

namespace qv::platform {

std::vector<bool> IHotkeyProbe::AreHeld(std::span<const THotkey> hotkeys) {
  std::vector<bool> held;
  held.reserve(hotkeys.size());
  for (const THotkey& hotkey : hotkeys) held.push_back(IsHeld(hotkey));
  return held;
}

}  // namespace qv::platform
