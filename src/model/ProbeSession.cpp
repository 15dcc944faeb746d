#include "model/ProbeSession.h"

#include "VersionRecord.h"
#include "model/HotkeyText.h"
#include "model/clsKey.h"
#include "model/owners/OwnerSources.h"
#include "platform/Console.h"
#include "platform/TargetOS.h"
#include "support/gfStrings.h"

namespace qv {

std::vector<platform::THotkey> ParseHeldCombinations(const std::string& text) {
  std::vector<platform::THotkey> held;
  for (const std::string& item : SplitString(text, '|')) {
    if (Trim(item).empty()) continue;
    const TCombination combination = ParseCombination(item);
    held.push_back(HotkeyOf(combination.Chord, combination.KeyCode));
  }
  return held;
}

std::string WaylandNotice(const std::vector<std::string>& registrySourcesFound) {
  if (registrySourcesFound.empty()) {
    return "On a Wayland session only the hotkeys of X11 programs (through XWayland) are visible; other programs' "
           "hotkeys outside X11 cannot be seen.";
  }
  return std::string("On a Wayland session ") + version::ProgramName +
         " sees the hotkeys of X11 programs (through XWayland) and those that the desktop's own registry binds (" +
         JoinStrings(registrySourcesFound, ", ") + "); other programs' hotkeys outside X11 cannot be seen.";
}

TProbeSession::TProbeSession() {
  std::string heldText;
  if (platform::ReadEnvironmentVariable(NullProbeVariable, heldText)) {
    try {
      FSystem = platform::CreateNullProbes(ParseHeldCombinations(heldText));
    } catch (const EUsageError& e) {
      throw EUsageError(std::string(NullProbeVariable) + ": " + e.what());
    }
  } else {
    FSystem = platform::CreateNativeProbes();
    std::string wayland;
    FRegistryHolds =
        !TargetIsWindows && platform::ReadEnvironmentVariable("WAYLAND_DISPLAY", wayland) && !wayland.empty();
  }
  Install();
}

TProbeSession::TProbeSession(platform::TSystemProbes system, bool registryHolds)
    : FSystem(std::move(system)), FRegistryHolds(registryHolds) {
  if (!FSystem.Namer) FSystem.Namer = platform::CreateSilentNamer();
  if (!FSystem.Watch) FSystem.Watch = platform::CreateBlindWatch();
  Install();
}

void TProbeSession::Install() { FPrevious = platform::SetHotkeyProbe(FSystem.Probe.get()); }

TProbeSession::~TProbeSession() { platform::SetHotkeyProbe(FPrevious); }

std::string TProbeSession::Notice() {
  if (!FRegistryHolds) return Probe().Notice();
  const TOwnerIndex registry = TOwnerIndex::Read(DesktopRegistrySources(), TOwnerIndex::scDesktopRegistry);
  std::vector<std::string> found;
  for (const TOwnerSourceState& source : registry.Sources()) {
    if (source.Found) found.push_back(source.Name);
  }
  return WaylandNotice(found);
}

}  // namespace qv
