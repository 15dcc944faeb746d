#include "model/ProbeSession.h"

#include "VersionRecord.h"
#include "model/HotkeyText.h"
#include "model/clsKey.h"
#include "platform/Console.h"
#include "platform/TargetOS.h"
#include "support/gfStrings.h"

#include <set>

namespace qv {

namespace {

class TRegistryProbe final : public platform::IHotkeyProbe {
 public:
  TRegistryProbe(std::unique_ptr<platform::IHotkeyProbe> inner, TOwnerSources registry)
      : FInner(std::move(inner)), FRegistry(std::move(registry)) {
    Bound();
  }

  bool IsHeld(const platform::THotkey& hotkey) override { return AreHeld({&hotkey, 1}).front(); }

  std::vector<bool> AreHeld(std::span<const platform::THotkey> hotkeys) override {
    std::vector<bool> held = FInner->AreHeld(hotkeys);
    const std::set<std::pair<int, std::uint32_t>> bound = Bound();
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
      if (bound.count({hotkeys[i].Modifiers, hotkeys[i].KeyCode})) held[i] = true;
    }
    return held;
  }

  platform::TNamedHolders NameHolders(std::span<const platform::THotkey> hotkeys) override {
    return FInner->NameHolders(hotkeys);
  }

  bool CanNameHolders() const override { return FInner->CanNameHolders(); }
  std::unique_ptr<platform::IPressObserver> ObservePresses(const platform::TObserveOptions& options) override {
    return FInner->ObservePresses(options);
  }
  bool CanKeepHoldersFromActing() const override { return FInner->CanKeepHoldersFromActing(); }
  std::unique_ptr<platform::IGrabRecorder> RecordGrabs() override { return FInner->RecordGrabs(); }

  std::string Notice() const override {
    std::string found;
    for (const std::string& name : FFound) found += (found.empty() ? "" : ", ") + name;
    if (found.empty()) {
      return "On a Wayland session only the hotkeys of X11 programs (through XWayland) are visible; other programs' "
             "hotkeys outside X11 cannot be seen.";
    }
    return std::string("On a Wayland session ") + version::ProgramName +
           " sees the hotkeys of X11 programs (through XWayland) and those that the desktop's own registry binds (" +
           found + "); other programs' hotkeys outside X11 cannot be seen.";
  }

 private:
  // The combinations that the registry binds for a running holder, as the probe names them.
  std::set<std::pair<int, std::uint32_t>> Bound() {
    const TOwnerIndex registry = TOwnerIndex::Read(FRegistry);
    FFound.clear();
    for (const TOwnerSourceState& source : registry.Sources()) {
      if (source.Found) FFound.push_back(source.Name);
    }
    std::set<std::pair<int, std::uint32_t>> bound;
    for (const TOwnerBinding& binding : registry.Bindings()) {
      if (!binding.Running) continue;
      const platform::THotkey hotkey = HotkeyOf(binding.Chord, binding.KeyCode);
      bound.insert({hotkey.Modifiers, hotkey.KeyCode});
    }
    return bound;
  }

  std::unique_ptr<platform::IHotkeyProbe> FInner;
  TOwnerSources FRegistry;
  std::vector<std::string> FFound;
};

}  // namespace

std::unique_ptr<platform::IHotkeyProbe> CreateRegistryProbe(std::unique_ptr<platform::IHotkeyProbe> inner,
                                                            TOwnerSources registry) {
  return std::make_unique<TRegistryProbe>(std::move(inner), std::move(registry));
}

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
    std::string wayland;
    if (!TargetIsWindows && platform::ReadEnvironmentVariable("WAYLAND_DISPLAY", wayland) && !wayland.empty()) {
      FProbe = CreateRegistryProbe(std::move(FProbe), DesktopRegistrySources());
    }
  }
  FPrevious = platform::SetHotkeyProbe(FProbe.get());
}

TProbeSession::~TProbeSession() { platform::SetHotkeyProbe(FPrevious); }

}  // namespace qv
