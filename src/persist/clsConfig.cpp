#include "persist/clsConfig.h"

#include "persist/gfRTTIEngine.h"

namespace qv {

TQVOptions* Options = nullptr;
TQVConfig* AppConfig = nullptr;

void TQVConfig::DoLoadConfig() {
  TRTTIIniLoadEngine engine;
  engine.IniLoad(Options, EffectiveConfigFilename(), OptionsSection);
}

void TQVConfig::DoSaveConfig() {
  TRTTIIniStoreEngine engine;
  engine.IniStore(Options, EffectiveConfigFilename(), OptionsSection);
}

TProgramSettings::TProgramSettings(const std::function<std::unique_ptr<TQVConfig>()>& makeConfig) {
  FOptions = std::make_unique<TQVOptions>();
  Options = FOptions.get();
  FConfig = makeConfig();
  AppConfig = FConfig.get();
}

TProgramSettings::~TProgramSettings() {
  AppConfig = nullptr;
  FConfig.reset();
  Options = nullptr;
  FOptions.reset();
}

}  // namespace qv
