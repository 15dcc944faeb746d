#include "model/HolderRecord.h"

#include "model/OwnerText.h"

namespace qv {

THeldKeyHolders NameHeldKeyHolders(const TKeyList& list, platform::IHolderNamer& namer) {
  THeldKeyHolders answer;
  std::vector<platform::THotkey> hotkeys;
  for (int i = 0; i < list.Count(); ++i) {
    const TKey& key = list.Items(i);
    if (!key.ProbedRegistered()) continue;
    answer.Keys.push_back(&key);
    hotkeys.push_back(HotkeyOf(key.ModChord(), key.KeyCode()));
  }
  if (hotkeys.empty()) return answer;
  platform::TNamedHolders named = namer.NameHolders(hotkeys);
  answer.Holders = std::move(named.Holders);
  answer.Holders.resize(answer.Keys.size());
  answer.Note = std::move(named.Note);
  return answer;
}

void THolderRecord::RunFinished(const TKeyList& keys) {
  for (int i = 0; i < keys.Count(); ++i) {
    const TKey& key = keys.Items(i);
    if (!key.ProbedRegistered()) FNamed.erase({key.ModChord(), key.KeyCode()});
  }
}

int THolderRecord::SystemNamed(const THeldKeyHolders& named) {
  int count = 0;
  for (std::size_t i = 0; i < named.Keys.size(); ++i) {
    const std::pair<TModChord, int> combination{named.Keys[i]->ModChord(), named.Keys[i]->KeyCode()};
    if (!named.Holders[i].empty()) {
      FNamed[combination] = named.Holders[i];
      ++count;
    } else if (const auto old = FNamed.find(combination);
               old != FNamed.end() && !old->second.empty() && old->second.front().NamedBy == platform::nbServer) {
      // The server's earlier answer, which it no longer gives.
      FNamed.erase(old);
    }
  }
  return count;
}

void THolderRecord::PressSeen(const platform::TObservedPress& press) {
  const TModChord chord = ModChordOf(press.Hotkey.Modifiers);
  const int keyCode = static_cast<int>(press.Hotkey.KeyCode);
  // A low-level hook took it before any holder could: it names no program, and
  // the likely owners stand.
  SetNamed(chord, keyCode, press.Held && !press.TakenByHook ? std::vector<platform::TNamedHolder>{press.Holder}
                                      : std::vector<platform::TNamedHolder>());
}

void THolderRecord::SetNamed(TModChord chord, int keyCode, std::vector<platform::TNamedHolder> holders) {
  if (holders.empty()) {
    FNamed.erase({chord, keyCode});
  } else {
    FNamed[{chord, keyCode}] = std::move(holders);
  }
}

std::vector<platform::TNamedHolder> THolderRecord::NamedHoldersOf(TModChord chord, int keyCode) const {
  const auto found = FNamed.find({chord, keyCode});
  return found == FNamed.end() ? std::vector<platform::TNamedHolder>() : found->second;
}

std::string THolderRecord::Line(TModChord chord, int keyCode, bool held) const {
  const auto named = FNamed.find({chord, keyCode});
  if (named != FNamed.end() && !named->second.empty()) return NamedOwnerLine(chord, keyCode, named->second);
  return OwnerLine(chord, keyCode, held, FDeclared.OwnersOf(chord, keyCode));
}

std::string THolderRecord::Evidence(TModChord chord, int keyCode, bool held) const {
  return OwnerEvidence(chord, keyCode, held, FDeclared.OwnersOf(chord, keyCode), NamedHoldersOf(chord, keyCode));
}

}  // namespace qv
