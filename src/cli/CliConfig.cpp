#include "cli/CliConfig.h"

#include <algorithm>

#include "config/clsCmdLineReader.h"
#include "config/clsSysFolders.h"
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

std::string TCliConfig::ApplicationExecutablePath() const {
  return ExtractFilePath(platform::System().ExecutablePath()) + GuiExecutableName();
}

std::string TCliConfig::RunModeName() const {
  if (SysFolders().RunningFromCDROMDrive()) return "read-only medium";
  if (UsingDevEnvironment()) return "developer";
  if (UsingLocalConfigDir()) return "portable";
  return "normal";
}

std::string TCliConfig::RunModeReason() const {
  const TCmdLineReader& reader = CmdLineReader();
  if (SysFolders().RunningFromCDROMDrive()) return "the program runs from a CD-ROM drive: nothing is written";
  if (UsingDevEnvironment()) {
    if (RunningUnderDevEnvironment()) return "the program runs from the developer folder";
    return reader.HasArg("dev") ? "the /dev switch" : "devmode=1 in master.config";
  }
  if (UsingLocalConfigDir()) {
    if (OptPortableMode()) return reader.HasArg("portable") ? "the /portable switch" : "portable=1 in master.config";
    return "the program runs from a removable drive";
  }
  return "settings live in the user's own folders";
}

std::string TCliConfig::NoReadReason() const {
  const TCmdLineReader& reader = CmdLineReader();
  return reader.HasArg("noreadconfig") || reader.HasArg("nrc") ? "the /noreadconfig switch"
                                                               : "noreadconfig=1 in master.config";
}

std::string TCliConfig::NoWriteReason() const {
  if (SysFolders().RunningFromCDROMDrive()) return "read-only medium";
  const TCmdLineReader& reader = CmdLineReader();
  return reader.HasArg("nowriteconfig") || reader.HasArg("nwc") ? "the /nowriteconfig switch"
                                                                : "nowriteconfig=1 in master.config";
}

}  // namespace qv::cli
