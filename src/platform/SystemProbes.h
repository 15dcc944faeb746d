#pragma once
// The three questions a front end asks the system about hotkeys, from one
// factory per platform: held or free (the probe), who holds it (the namer),
// and who receives or takes it (the watch). They may share one connection
// inside, so each lives as long as the longest-held of the three.

#include <memory>
#include <vector>

#include "platform/HolderNaming.h"
#include "platform/HotkeyProbe.h"
#include "platform/PressWatch.h"

namespace qv::platform {

struct TSystemProbes {
  std::shared_ptr<IHotkeyProbe> Probe;
  std::shared_ptr<IHolderNamer> Namer;
  std::shared_ptr<IPressWatch> Watch;
};

// The build's own. Throws EProbeUnavailable when the system cannot be probed.
TSystemProbes CreateNativeProbes();
// A pretend system that holds exactly the given combinations, for running
// without a desktop: it names nobody and cannot be watched.
TSystemProbes CreateNullProbes(std::vector<THotkey> held);

// For a system that cannot name holders: every answer names nobody and says so.
std::shared_ptr<IHolderNamer> CreateSilentNamer();
// For a system that cannot be watched: every observation is unavailable.
std::shared_ptr<IPressWatch> CreateBlindWatch();

}  // namespace qv::platform
