#include "model/TestRun.h"

#include <set>
#include <utility>

namespace qv {

void THotkeyTestRun::Run(TKeyList& keys, bool withOwners) {
  const std::vector<platform::THotkey> hotkeys = keys.Hotkeys();
  std::vector<bool> held = FSession.Probe().AreHeld(hotkeys);
  const bool registryHolds = FSession.RegistryHolds();
  FOwners = TOwnerIndex();
  FOwnerError.clear();
  FRegistryFound.clear();
  if (withOwners || registryHolds) {
    try {
      FOwners = TOwnerIndex::Read(FSources, withOwners ? TOwnerIndex::scAll : TOwnerIndex::scDesktopRegistry);
    } catch (const std::exception& e) {
      FOwnerError = e.what();
    }
  }
  if (registryHolds) {
    for (const TOwnerSourceState& source : FOwners.Sources()) {
      if (source.Registry && source.Found) FRegistryFound.push_back(source.Name);
    }
    std::set<std::pair<TModChord, int>> bound;
    for (const TOwnerBinding& binding : FOwners.Bindings()) {
      // What the holder takes on each window only is free for other programs.
      if (binding.FromRegistry && binding.Running && !binding.PerWindow) bound.insert({binding.Chord, binding.KeyCode});
    }
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
      const TKey& key = keys.Items(static_cast<int>(i));
      if (bound.count({key.ModChord(), key.KeyCode()})) held[i] = true;
    }
  }
  keys.SetProbeResults(held);
}

std::string THotkeyTestRun::Notice() const {
  return FSession.RegistryHolds() ? WaylandNotice(FRegistryFound) : FSession.Probe().Notice();
}

}  // namespace qv
