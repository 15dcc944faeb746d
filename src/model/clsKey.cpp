#include "model/clsKey.h"

#include <utility>

#include "model/clsGroupListing.h"
#include "model/gfKeyboard.h"
#include "platform/HotkeyProbe.h"
#include "support/SysUtils.h"

namespace qv {

platform::THotkey HotkeyOf(TModChord chord, int keyCode) {
  return {ModKeysToHotKeyModifiers(ModChordToModKeys(chord)), static_cast<std::uint32_t>(keyCode)};
}

TModChord ModChordOf(std::uint16_t modifiers) {
  for (int chord = 0; chord < ModChordCount; ++chord) {
    if (HotkeyOf(TModChord(chord), 0).Modifiers == modifiers) return TModChord(chord);
  }
  return mcNone;
}

namespace {

platform::THotkey HotkeyOf(const TKey& key) { return HotkeyOf(key.ModChord(), key.KeyCode()); }

}  // namespace

TKey::TKey(TKeyGroup aKeyGroup, TModChord aModChord, int aKeyCode)
    : FModKeys(ModChordToModKeys(aModChord)),
      FKeyGroup(aKeyGroup),
      FModChordDisplayName(ModChordName(aModChord)),
      FKeyDisplayName(KeyCodeToName(aKeyCode)),
      FKeyCode(aKeyCode),
      FModChord(aModChord) {}

void TKey::TestKey() { SetProbeResult(platform::HotkeyProbe().IsHeld(HotkeyOf(*this))); }

bool TKey::IsRegistered() {
  if (!FTested) TestKey();
  return FIsRegistered;
}

void TKey::SetProbeResult(bool isRegistered) {
  FIsRegistered = isRegistered;
  FTested = true;
}

void TKeyList::Clear() {
  FItems.clear();
  FTested = false;
}

int TKeyList::Add(std::unique_ptr<TKey> aKey) {
  FItems.push_back(std::move(aKey));
  FTested = false;
  return Count() - 1;
}

void TKeyList::AddGroup(TModChord chord, TKeyGroup keyGroup) {
  FTested = false;
  const TGroupListing& listing = GroupListing();
  for (int index = 0; index < listing.CountOf(keyGroup); ++index) {
    Add(std::make_unique<TKey>(keyGroup, chord, listing.KeyCode(keyGroup, index)));
  }
}

void TKeyList::AddCombinations(TModChords chords, TKeyGroups groups) {
  for (TKeyGroup group : AllKeyGroups) {
    if (!groups.Contains(group)) continue;
    for (TModChord chord : AllModChords) {
      if (chords.Contains(chord)) AddGroup(chord, group);
    }
  }
}

void TKeyList::DetectActiveKeys(platform::IHotkeyProbe& probe) {
  // One batch in list order: a probe may overlap its requests, with the same
  // answers as probing the keys one after another.
  SetProbeResults(probe.AreHeld(Hotkeys()));
}

std::vector<platform::THotkey> TKeyList::Hotkeys() const {
  std::vector<platform::THotkey> hotkeys;
  hotkeys.reserve(FItems.size());
  for (const auto& key : FItems) hotkeys.push_back(HotkeyOf(*key));
  return hotkeys;
}

void TKeyList::SetProbeResults(const std::vector<bool>& held) {
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetProbeResult(held.at(i));
  FTested = true;
}

int TKeyList::ActiveKeyCount() const {
  if (!FTested) return 0;
  int active = 0;
  for (const auto& key : FItems) {
    if (key->IsRegistered()) ++active;
  }
  return active;
}

int TKeyList::InactiveKeyCount() const { return FTested ? Count() - ActiveKeyCount() : 0; }

const TKey& TKeyList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
  return *FItems[static_cast<std::size_t>(index)];
}

TKey& TKeyList::Items(int index) { return const_cast<TKey&>(std::as_const(*this).Items(index)); }

}  // namespace qv
