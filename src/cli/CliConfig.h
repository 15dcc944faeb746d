#pragma once
// The configuration as the command line sees it: the folders, files, run mode
// and saved choices of the window program beside it (its bare name is Quorvel
// on Windows and quorvel on Linux), so both follow the same settings,
// master.config and portable mode. The command line reads the configuration
// but never writes it, and creates no folders.

#include <memory>
#include <string>
#include <vector>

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

// True for a switch of the configuration ("/portable", "-nwc", "/log:x"), which
// the command line accepts anywhere and leaves to the configuration.
bool IsConfigSwitch(const std::string& arg);

}  // namespace qv::cli
