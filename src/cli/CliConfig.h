#pragma once
// The configuration as the command line sees it: the folders, files, run mode
// and saved choices of the window program beside it (its bare name is Quorvel
// on Windows and quorvel on Linux), so both follow the same settings,
// master.config and portable mode. The command line reads the configuration
// but never writes it, and creates no folders.

#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "model/QVdecl.h"
#include "persist/clsConfig.h"

namespace qv::cli {

class TCliConfig : public TQVConfig {
 public:
  std::string ClassName() const override { return "TCliConfig"; }

  // Read from the given command line (program first); folders are never created.
  static std::unique_ptr<TCliConfig> Open(const std::vector<std::string>& args);

 protected:
  std::string ApplicationExecutablePath() const override;
};

// The window program's file name beside the command line.
std::string GuiExecutableName();

// The chords and key groups of a run.
struct TChosenCombinations {
  TModChords Chords;
  TKeyGroups Groups;
};
// Those of the command line's lists (--chords, --groups; see ChoiceLists.h),
// and for a list left empty those the window program saved, as far as they can
// be read (else the defaults). Raises EUsageError for a bad list.
TChosenCombinations ChosenCombinations(TCliContext& context, const std::string& chordList,
                                       const std::string& groupList);

// True for a switch of the configuration ("/portable", "-nwc", "/log:x"), which
// the command line accepts anywhere and leaves to the configuration.
bool IsConfigSwitch(const std::string& arg);

}  // namespace qv::cli
