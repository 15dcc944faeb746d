#include "model/ProbeSession.h"

#include "model/HotkeyText.h"
#include "model/clsKey.h"
#include "platform/Console.h"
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

TProbeSession::TProbeSession() {
  std::string heldText;
  if (platform::ReadEnvironmentVariable(NullProbeVariable, heldText)) {
    try {
      FProbe = platform::CreateNullHotkeyProbe(ParseHeldCombinations(heldText));
    } catch (const EUsageError& e) {
      throw EUsageError(std::string(NullProbeVariable) + ": " + e.what());
    }
  } else {
    FProbe = platform::CreateNativeHotkeyProbe();
  }
  FPrevious = platform::SetHotkeyProbe(FProbe.get());
}

TProbeSession::~TProbeSession() { platform::SetHotkeyProbe(FPrevious); }

}  // namespace qv
