#pragma once
// The probe of one run of a front end: the system's own, or a pretend one when
// the environment says so, installed for as long as the session lives.

#include <memory>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "platform/HotkeyProbe.h"

namespace qv {

// Set to combinations separated by "|" ("Ctrl+Alt+T|Win+F12") to run against a
// pretend system that holds exactly those: no desktop needed.
inline constexpr const char* NullProbeVariable = "QUORVEL_NULL_PROBE";

// The combinations of the variable's text. Items are separated by "|"; blank
// and empty items are skipped; raises EUsageError naming an item that is no
// combination.
std::vector<platform::THotkey> ParseHeldCombinations(const std::string& text);

// The probe of a Wayland session. Through XWayland the inner probe sees only
// the grabs of X11 programs; what the compositor itself takes, the desktop's
// own registry declares. A combination that a source of the registry binds
// for a holder that runs counts as held too; the registry is read again for
// every batch. The notice says what can be seen.
std::unique_ptr<platform::IHotkeyProbe> CreateRegistryProbe(std::unique_ptr<platform::IHotkeyProbe> inner,
                                                            TOwnerSources registry);

class TProbeSession {
 public:
  // The pretend probe when the variable is set (a bad list raises EUsageError),
  // else the native probe (which may raise platform::EProbeUnavailable), on a
  // Wayland session (WAYLAND_DISPLAY set) together with the desktop's registry.
  TProbeSession();
  // Puts back the probe that was installed before.
  ~TProbeSession();
  TProbeSession(const TProbeSession&) = delete;
  TProbeSession& operator=(const TProbeSession&) = delete;

  platform::IHotkeyProbe& Probe() { return *FProbe; }

 private:
  std::unique_ptr<platform::IHotkeyProbe> FProbe;
  platform::IHotkeyProbe* FPrevious = nullptr;
};

}  // namespace qv
