#include "platform/HotkeyProbe.h"

#include "platform/SystemProbes.h"

namespace qv::platform {

std::vector<bool> IHotkeyProbe::AreHeld(std::span<const THotkey> hotkeys) {
  std::vector<bool> held;
  held.reserve(hotkeys.size());
  for (const THotkey& hotkey : hotkeys) held.push_back(IsHeld(hotkey));
  return held;
}

namespace {

class TSilentNamer final : public IHolderNamer {
 public:
  TNamedHolders NameHolders(std::span<const THotkey> hotkeys) override {
    TNamedHolders answer;
    answer.Holders.resize(hotkeys.size());
    answer.Note = "this system does not name the programs that hold hotkeys";
    return answer;
  }
  bool CanNameHolders() const override { return false; }
};

class TBlindWatch final : public IPressWatch {
 public:
  std::unique_ptr<IPressObserver> ObservePresses(const TObserveOptions&) override {
    throw EObservationUnavailable("this system cannot show which program receives a key press");
  }
  bool CanKeepHoldersFromActing() const override { return false; }
  std::unique_ptr<IGrabRecorder> RecordGrabs() override {
    throw EObservationUnavailable("this system cannot show which program takes a hotkey");
  }
};

}  // namespace

std::shared_ptr<IHolderNamer> CreateSilentNamer() { return std::make_shared<TSilentNamer>(); }

std::shared_ptr<IPressWatch> CreateBlindWatch() { return std::make_shared<TBlindWatch>(); }

}  // namespace qv::platform
