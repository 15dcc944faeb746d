#include "platform/HotkeyProbe.h"

namespace qv::platform {

std::vector<bool> IHotkeyProbe::AreHeld(std::span<const THotkey> hotkeys) {
  std::vector<bool> held;
  held.reserve(hotkeys.size());
  for (const THotkey& hotkey : hotkeys) held.push_back(IsHeld(hotkey));
  return held;
}

TNamedHolders IHotkeyProbe::NameHolders(std::span<const THotkey> hotkeys) {
  TNamedHolders answer;
  answer.Holders.resize(hotkeys.size());
  answer.Note = "this system does not name the programs that hold hotkeys";
  return answer;
}

std::unique_ptr<IPressObserver> IHotkeyProbe::ObservePresses(const TObserveOptions&) {
  throw EObservationUnavailable("this system cannot show which program receives a key press");
}

std::unique_ptr<IGrabRecorder> IHotkeyProbe::RecordGrabs() {
  throw EObservationUnavailable("this system cannot show which program takes a hotkey");
}

}  // namespace qv::platform
