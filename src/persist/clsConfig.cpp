#include "persist/clsConfig.h"

#include <exception>

#include "persist/gfRTTIEngine.h"
#include "support/IniFiles.h"

namespace qv {

TQVOptions* Options = nullptr;
TQVConfig* AppConfig = nullptr;

void TQVConfig::TryLoadConfig() {
  FLoadingKey.clear();
  FLoadProblem.clear();
  // Something at the file's place that cannot be read would read as no file at all.
  if (!OptNoConfigRead()) {
    FLoadProblem = IniFileReadProblem(EffectiveConfigFilename());
    if (!FLoadProblem.empty()) return;
  }
  std::string message;
  try {
    LoadConfig();
    return;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  if (message.empty()) message = "the configuration could not be read";
  FLoadProblem = FLoadingKey.empty() ? message : FLoadingKey + ": " + message;
}

void TQVConfig::DoLoadConfig() {
  TRTTIIniLoadEngine engine;
  // Notes each key before it is read, so that a failure can name its key.
  engine.SetOnProperty([this](TRTTIEngine&, TPersistent&, PPropInfo propInfo, bool&) { FLoadingKey = propInfo->Name; });
  engine.IniLoad(Options, EffectiveConfigFilename(), OptionsSection);
  FLoadingKey.clear();
}

void TQVConfig::DoSaveConfig() {
  TRTTIIniStoreEngine engine;
  engine.IniStore(Options, EffectiveConfigFilename(), OptionsSection);
}

TProgramSettings::TProgramSettings(const std::function<std::unique_ptr<TQVConfig>()>& makeConfig) {
  FOptions = std::make_unique<TQVOptions>();
  Options = FOptions.get();
  // A configuration that cannot be built leaves no global behind: the
  // destructor does not run for a constructor that throws.
  try {
    FConfig = makeConfig();
  } catch (...) {
    Options = nullptr;
    throw;
  }
  AppConfig = FConfig.get();
}

TProgramSettings::~TProgramSettings() {
  AppConfig = nullptr;
  FConfig.reset();
  Options = nullptr;
  FOptions.reset();
}

}  // namespace qv
