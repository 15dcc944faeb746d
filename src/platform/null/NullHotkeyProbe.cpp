// A probe without a system behind it: the combinations it was given are held,
// every other one is free. Lets every front end run without a desktop.

#include <algorithm>

#include "platform/SystemProbes.h"

namespace qv::platform {

namespace {

class TNullHotkeyProbe final : public IHotkeyProbe {
 public:
  explicit TNullHotkeyProbe(std::vector<THotkey> held) : FHeld(std::move(held)) {}

  bool IsHeld(const THotkey& hotkey) override { return std::find(FHeld.begin(), FHeld.end(), hotkey) != FHeld.end(); }

 private:
  std::vector<THotkey> FHeld;
};

}  // namespace

TSystemProbes CreateNullProbes(std::vector<THotkey> held) {
  return {std::make_shared<TNullHotkeyProbe>(std::move(held)), CreateSilentNamer(), CreateBlindWatch()};
}

}  // namespace qv::platform
