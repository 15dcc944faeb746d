#include "model/OwnerIndex.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "platform/ProcessTable.h"
#include "platform/Text.h"

namespace qv {

namespace {

bool SameText(const std::string& a, const std::string& b) { return platform::CompareTextIgnoreCase(a, b) == 0; }

}  // namespace

TOwnerIndex::TOwnerIndex(TOwnerReading reading)
    : FBindings(std::move(reading.Bindings)), FNotes(std::move(reading.Notes)) {
  for (std::size_t i = 0; i < FBindings.size(); ++i) {
    FByCombination[{FBindings[i].Chord, FBindings[i].KeyCode}].push_back(i);
  }
}

TOwnerIndex TOwnerIndex::Read(const TOwnerSources& sources, TSourceChoice choice) {
  TOwnerReading all;
  std::vector<TOwnerSourceState> states;
  std::vector<std::string> seenRunning;
  for (const std::unique_ptr<IOwnerSource>& source : sources) {
    const bool registry = source->IsDesktopRegistry();
    if (choice == scDesktopRegistry && !registry) continue;
    TOwnerReading reading = source->Read();
    states.push_back({source->Name(), reading.Found, registry});
    for (TOwnerBinding& binding : reading.Bindings) binding.FromRegistry = registry;
    std::move(reading.Bindings.begin(), reading.Bindings.end(), std::back_inserter(all.Bindings));
    std::move(reading.Notes.begin(), reading.Notes.end(), std::back_inserter(all.Notes));
    std::move(reading.RunningHolders.begin(), reading.RunningHolders.end(), std::back_inserter(seenRunning));
  }
  // One declaration can reach the index twice: i3's file read from disk, and
  // the same file as i3 hands it out over its socket. The first one stays,
  // declared by the registry if either was.
  std::map<std::tuple<TModChord, int, std::string, std::string, std::string, int>, std::size_t> declared;
  std::vector<TOwnerBinding> kept;
  for (TOwnerBinding& binding : all.Bindings) {
    const auto [first, added] = declared.try_emplace(
        {binding.Chord, binding.KeyCode, binding.Holder, binding.Program, binding.File, binding.Line}, kept.size());
    if (added) {
      kept.push_back(std::move(binding));
    } else {
      kept[first->second].FromRegistry = kept[first->second].FromRegistry || binding.FromRegistry;
    }
  }
  all.Bindings = std::move(kept);
  if (!all.Bindings.empty()) {
    std::vector<std::string> running = platform::ProcessTable().ProgramNames();
    running.insert(running.end(), seenRunning.begin(), seenRunning.end());
    // Few holders, many bindings: each holder is looked up once.
    std::map<std::string, bool> runs;
    const auto holderRuns = [&](const std::string& holder) {
      auto found = runs.find(holder);
      if (found == runs.end()) found = runs.emplace(holder, HolderRuns(holder, running)).first;
      return found->second;
    };
    for (TOwnerBinding& binding : all.Bindings) {
      const auto first = std::find_if(binding.HolderChoices.begin(), binding.HolderChoices.end(), holderRuns);
      if (first != binding.HolderChoices.end()) binding.Holder = *first;
      binding.Running = holderRuns(binding.Holder);
    }
  }
  TOwnerIndex index(std::move(all));
  index.FSources = std::move(states);
  return index;
}

std::vector<const TOwnerBinding*> TOwnerIndex::OwnersOf(TModChord chord, int keyCode) const {
  std::vector<const TOwnerBinding*> owners;
  const auto found = FByCombination.find({chord, keyCode});
  if (found == FByCombination.end()) return owners;
  for (const std::size_t i : found->second) owners.push_back(&FBindings[i]);
  return owners;
}

bool HolderRuns(const std::string& holder, const std::vector<std::string>& programNames) {
  static const std::array<const char*, 6> kdeNames = {"kglobalaccel5", "kglobalaccel6", "kglobalacceld",
                                                      "kwin_x11",      "kwin_wayland",  "kglobalaccel"};
  const bool kde = SameText(holder, "kglobalaccel");
  return std::any_of(programNames.begin(), programNames.end(), [&](const std::string& name) {
    if (SameText(name, holder)) return true;
    return kde &&
           std::any_of(kdeNames.begin(), kdeNames.end(), [&](const char* alias) { return SameText(name, alias); });
  });
}

}  // namespace qv
