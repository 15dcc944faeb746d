#pragma once
// One combination of a modifier chord and a key, with the result of probing
// it, and the owning list of all combinations of a test run.

#include <memory>
#include <string>
#include <vector>

#include "model/QVdecl.h"
#include "platform/HotkeyProbe.h"

namespace qv {

// The combination of a chord and a key as the probe asks about it.
platform::THotkey HotkeyOf(TModChord chord, int keyCode);
// The chord of the hotkey call's modifier flags.
TModChord ModChordOf(std::uint16_t modifiers);

class TKey {
 public:
  // No probe is made here.
  TKey(TKeyGroup aKeyGroup, TModChord aModChord, int aKeyCode);

  // Probes the combination now, even if it was probed before.
  void TestKey();
  // Probes first if the key was never probed: never an unprobed false.
  bool IsRegistered();
  bool Tested() const { return FTested; }
  // The answer of the last probe, without probing: for the keys of a finished
  // run, which are all probed (false for a key never probed).
  bool ProbedRegistered() const { return FIsRegistered; }

  int ModifierCount() const { return CountModKeys(FModKeys); }
  int KeyCode() const { return FKeyCode; }
  TModChord ModChord() const { return FModChord; }
  TModKeys ModKeys() const { return FModKeys; }
  TKeyGroup KeyGroup() const { return FKeyGroup; }
  const std::string& ModChordDisplayName() const { return FModChordDisplayName; }
  const std::string& KeyDisplayName() const { return FKeyDisplayName; }

 private:
  friend class TKeyList;
  void SetProbeResult(bool isRegistered);

  TModKeys FModKeys;
  TKeyGroup FKeyGroup;
  std::string FModChordDisplayName;
  std::string FKeyDisplayName;
  int FKeyCode;
  bool FTested = false;
  bool FIsRegistered = false;
  TModChord FModChord;
};

class TKeyList {
 public:
  TKeyList() = default;
  virtual ~TKeyList() = default;
  TKeyList(const TKeyList&) = delete;
  TKeyList& operator=(const TKeyList&) = delete;

  void Clear();
  // Takes ownership; returns the key's index.
  int Add(std::unique_ptr<TKey> aKey);
  // Adds one key per code of the group, in the group's order, all with the chord.
  void AddGroup(TModChord chord, TKeyGroup keyGroup);
  // Appends the keys of a test run: group by group in TKeyGroup order, within a
  // group chord by chord in TModChord order. The order of the results list.
  void AddCombinations(TModChords chords, TKeyGroups groups);
  // Probes every key once, in list order, as one batch.
  void DetectActiveKeys(platform::IHotkeyProbe& probe);
  // The combinations of the keys, in list order.
  std::vector<platform::THotkey> Hotkeys() const;
  // Takes the answers of a probe of Hotkeys(), one per key in list order.
  void SetProbeResults(const std::vector<bool>& held);

  int Count() const { return static_cast<int>(FItems.size()); }
  // Both counts read 0 until the list has been probed since its last change.
  int ActiveKeyCount() const;
  int InactiveKeyCount() const;
  bool Tested() const { return FTested; }
  // Borrowed; raises EListError "List index out of bounds (%d)" outside 0 to Count - 1.
  TKey& Items(int index);
  const TKey& Items(int index) const;

 private:
  std::vector<std::unique_ptr<TKey>> FItems;
  bool FTested = false;
};

}  // namespace qv
