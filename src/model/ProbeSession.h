#pragma once
// The probe of one run of a front end: the system's own, or a pretend one when
// the environment says so, installed for as long as the session lives.

#include <memory>
#include <string>
#include <vector>

#include "platform/HotkeyProbe.h"

namespace qv {

// Set to combinations separated by "|" ("Ctrl+Alt+T|Win+F12") to run against a
// pretend system that holds exactly those: no desktop needed.
inline constexpr const char* NullProbeVariable = "QUORVEL_NULL_PROBE";

// The combinations of the variable's text. Items are separated by "|"; blank
// and empty items are skipped; raises EUsageError naming an item that is no
// combination.
std::vector<platform::THotkey> ParseHeldCombinations(const std::string& text);

class TProbeSession {
 public:
  // The pretend probe when the variable is set (a bad list raises EUsageError),
  // else the native probe (which may raise platform::EProbeUnavailable).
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
