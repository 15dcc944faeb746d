#include "cli/CliConfig.h"

#include <algorithm>

#include "cli/ChoiceLists.h"
#include "config/clsCmdLineReader.h"
#include "platform/System.h"
#include "platform/TargetOS.h"
#include "support/gfPaths.h"

namespace qv::cli {

std::string GuiExecutableName() { return TargetIsWindows ? "Quorvel.exe" : "quorvel"; }

bool IsConfigSwitch(const std::string& arg) {
  const TCmdLineParameter parameter = ParseCmdLineParameter(arg);
  const std::vector<std::string>& names = TAppConfig::SwitchNames();
  return parameter.HasArg() && std::find(names.begin(), names.end(), parameter.ParamArg()) != names.end();
}

std::unique_ptr<TCliConfig> TCliConfig::Open(const std::vector<std::string>& args) {
  auto config = Create<TCliConfig>(false);
  config->SetFlags(config->Flags().Exclude(cfDoEnsureFolders));
  config->CmdLineReader().ReadCommandLine(args);
  config->Initialize();
  return config;
}

TChosenCombinations ChosenCombinations(TCliContext& context, const std::string& chordList,
                                       const std::string& groupList) {
  TChosenCombinations chosen;
  if (chordList.empty() || groupList.empty()) {
    context.OpenConfiguration();
    chosen.Chords = Options->ModChords();
    chosen.Groups = Options->KeyGroups();
  }
  if (!chordList.empty()) chosen.Chords = ParseChordList(chordList);
  if (!groupList.empty()) chosen.Groups = ParseGroupList(groupList);
  return chosen;
}

std::string TCliConfig::ApplicationExecutablePath() const {
  return ExtractFilePath(platform::System().ExecutablePath()) + GuiExecutableName();
}

}  // namespace qv::cli
