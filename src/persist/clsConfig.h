#pragma once
// The program's configuration: the application configuration that stores the
// options in the section "configuration" of the configuration file, and the
// two objects of the whole run, Options and AppConfig.

#include <functional>
#include <memory>
#include <string>

#include "config/clsAppConfig.h"
#include "persist/clsOptions.h"

namespace qv {

inline constexpr const char* OptionsSection = "configuration";

class TQVConfig : public TAppConfig {
 public:
  std::string ClassName() const override { return "TQVConfig"; }

  // LoadConfig with every failure caught: a bad value stops the load at its
  // key, what was read before it stays, and the run goes on with the rest at
  // their previous values. A configuration file that is there but cannot be
  // read (a folder, no permission, far too large, its folder a file) leaves
  // every option as it was. Every front end reads the configuration this way.
  void TryLoadConfig();
  // What stopped the last TryLoadConfig, for diagnostics: the key being read
  // and the error's message ("ModChords: Invalid property element: mcHyper"),
  // or why the file could not be read ("Unable to read ...: it is a folder");
  // empty when everything could be read.
  const std::string& LoadProblem() const { return FLoadProblem; }

 protected:
  // Reads Options from the configuration file; a value that is no member of
  // its type stops the load at that key, with the keys before it kept.
  void DoLoadConfig() override;
  // Replaces the section with the four options; other sections stay.
  void DoSaveConfig() override;

 private:
  std::string FLoadingKey;
  std::string FLoadProblem;
};

// The options and the configuration of the run; nullptr outside a
// TProgramSettings scope.
extern TQVOptions* Options;
extern TQVConfig* AppConfig;

// Creates the options (with their defaults) and then the configuration, and
// frees them in the opposite order, each global cleared before its object goes.
class TProgramSettings {
 public:
  // makeConfig builds and initializes the configuration object.
  explicit TProgramSettings(const std::function<std::unique_ptr<TQVConfig>()>& makeConfig);
  ~TProgramSettings();
  TProgramSettings(const TProgramSettings&) = delete;
  TProgramSettings& operator=(const TProgramSettings&) = delete;

 private:
  std::unique_ptr<TQVOptions> FOptions;
  std::unique_ptr<TQVConfig> FConfig;
};

}  // namespace qv
