#pragma once
// The settings of a program that would lie at a given path and keeps its
// configuration beside it (portable mode), for the tests that save and load
// the configuration under faults and for the program that saves in a loop.

#include <memory>
#include <string>
#include <utility>

#include "common/ConfigAt.h"
#include "config/clsCmdLineReader.h"
#include "persist/clsConfig.h"

namespace qv::testing {

// Options and configuration of a start of the program at exePath with
// /portable. Without makeFolders no folder is made before the first save (the
// start-up of the window makes its folders, the user's documents among them).
inline std::unique_ptr<TProgramSettings> StartPortable(const std::string& exePath, bool makeFolders = false) {
  return std::make_unique<TProgramSettings>([&exePath, makeFolders] {
    auto config = TAppConfig::Create<TConfigAt>(false, exePath);
    config->CmdLineReader().ReadCommandLine({exePath, "/portable"});
    if (!makeFolders) config->SetFlags(config->Flags() - TConfigFlags{cfDoEnsureFolders});
    config->Initialize();
    return config;
  });
}

// Two sets of choices that save as files of different lengths, so that a mix
// of the two, or either cut short, is neither of them.
inline void ApplyChoices(TQVOptions& options, char which) {
  if (which == 'a') {
    options.SetModChords({mcAlt, mcCtrlShift});
    options.SetKeyGroups({kgFunc});
    options.SetShowActiveFilter(afShowOnlyActive);
    options.SetShowGridlines(true);
  } else {
    TModChords chords;
    for (TModChord chord : AllModChords) chords.Include(chord);
    TKeyGroups groups;
    for (TKeyGroup group : AllKeyGroups) groups.Include(group);
    options.SetModChords(chords);
    options.SetKeyGroups(groups);
    options.SetShowActiveFilter(afShowOnlyInactive);
    options.SetShowGridlines(false);
  }
}

}  // namespace qv::testing
