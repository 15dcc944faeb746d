#pragma once
// The system as one front end asks it, for as long as the front end runs: the
// probe, the namer and the press watch of this platform (SystemProbes.h), or
// a pretend system when the environment says so, and whether the desktop's
// own registry decides what is held (a Wayland session, where no probe
// reaches the compositor).

#include <string>
#include <vector>

#include "platform/SystemProbes.h"

namespace qv {

// Set to combinations separated by "|" ("Ctrl+Alt+T|Win+F12") to run against a
// pretend system that holds exactly those: no desktop needed.
inline constexpr const char* NullProbeVariable = "QUORVEL_NULL_PROBE";

// The combinations of the variable's text. Items are separated by "|"; blank
// and empty items are skipped; raises EUsageError naming an item that is no
// combination.
std::vector<platform::THotkey> ParseHeldCombinations(const std::string& text);

// What a Wayland session lets Quorvel see, with the sources of the desktop's
// registry that are there (none: only X11 programs).
std::string WaylandNotice(const std::vector<std::string>& registrySourcesFound);

class TProbeSession {
 public:
  // The pretend system when the variable is set (a bad list raises
  // EUsageError), else the native one (which may raise
  // platform::EProbeUnavailable); on a Wayland session (WAYLAND_DISPLAY set)
  // the desktop's registry decides too.
  TProbeSession();
  // The given system (tests, benchmarks).
  explicit TProbeSession(platform::TSystemProbes system, bool registryHolds = false);
  // Puts back the probe that was installed before.
  ~TProbeSession();
  TProbeSession(const TProbeSession&) = delete;
  TProbeSession& operator=(const TProbeSession&) = delete;

  platform::IHotkeyProbe& Probe() { return *FSystem.Probe; }
  platform::IHolderNamer& Namer() { return *FSystem.Namer; }
  platform::IPressWatch& Watch() { return *FSystem.Watch; }
  // What the desktop's registry binds for a running holder counts as held.
  bool RegistryHolds() const { return FRegistryHolds; }
  // What the user should know about what can be seen, before any run: the
  // probe's notice, or on Wayland which registry sources are there (read now).
  std::string Notice();

 private:
  void Install();

  platform::TSystemProbes FSystem;
  bool FRegistryHolds = false;
  platform::IHotkeyProbe* FPrevious = nullptr;
};

}  // namespace qv
