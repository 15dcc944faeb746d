#include "config/clsAppConfig.h"

#include <algorithm>

#include "config/clsCmdLineReader.h"
#include "config/clsSysFolders.h"
#include "config/gfFileVersionInfo.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/IniFiles.h"
#include "support/gfExcept.h"
#include "support/gfPaths.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

// A sub-folder name with the platform's trailing delimiter.
std::string SubFolder(const char* name) { return std::string(name) + PathDelim; }

// A folder or file inside a folder. An empty folder means "not available", and
// so does everything inside it: never a path relative to the current folder.
std::string Inside(const std::string& folder, const std::string& name) {
  return folder.empty() ? folder : folder + name;
}

}  // namespace

TAppConfig::TAppConfig() = default;

TAppConfig::~TAppConfig() { TAppConfig::FreeObjects(); }

void TAppConfig::Construct(bool autoInitialize) {
  FFlags = DefaultFlags();
  FIsInitialized = false;
  FAppStartTime = std::chrono::system_clock::now();
  FAppStartTicks = platform::System().TickCount();
  FRunningUnderDevEnvironment = IsRunningFromDevFolder();
  CreateObjects();
  SetDefaults();
  if (autoInitialize) Initialize();
}

TConfigFlags TAppConfig::DefaultFlags() const { return {cfDoCommandLine, cfDoEnsureFolders, cfDoMasterConfig}; }

void TAppConfig::CreateObjects() {
  FSysFolders = std::make_unique<TSysFolders>(ApplicationExecutablePath());
  FCmdLineReader = std::make_unique<TCmdLineReader>();
  FVersionInfo = std::make_unique<TFileVersionInfo>();
  FSpellDictionaryDirs.clear();
}

void TAppConfig::FreeObjects() {
  FSpellDictionaryDirs.clear();
  FVersionInfo.reset();
  FCmdLineReader.reset();
  FSysFolders.reset();
}

void TAppConfig::SetDefaults() {
  FOptNoConfigRead = false;
  // Nothing can be written to a CD-ROM, and nothing can switch this off.
  FOptNoConfigWrite = FSysFolders->RunningFromCDROMDrive();
  FOptDevMode = false;
  FOptPortableMode = false;
  FOptEnableLog = false;
  FOptDiagnosticLog = false;
  FOptSessionLog = true;
  // The version resource of the running executable: the front end that stands
  // in for another program still reports its own version.
  FVersionInfo->SetFilePath(platform::System().ExecutablePath());
}

void TAppConfig::Initialize() {
  if (FIsInitialized) throw EConfigError(ClassName() + ": already initialized.");
  if (FFlags.Contains(cfDoMasterConfig)) LoadMasterConfig();
  if (FFlags.Contains(cfDoCommandLine)) {
    FCmdLineReader->ReadCommandLine();
    ProcessCommandLine();
  }
  FConfigFileFoundOnStartup = ConfigFileExists();
  InitializeExtras();
  FIsInitialized = true;
  if (FFlags.Contains(cfDoEnsureFolders)) EnsureFolders();
}

void TAppConfig::LoadMasterConfig() {
  const std::string fileName = MasterConfigFilename();
  if (fileName.empty() || !platform::FileSystem().FileExists(fileName)) return;
  TMemIniFile ini(fileName);
  FMasterConfigProblem = ini.ReadProblem();
  ReadMasterConfig(ini);
}

void TAppConfig::ReadMasterConfig(TCustomIniFile& ini) {
  const std::string master = MasterConfigSection();
  const std::string log = LogConfigSection();
  FOptPortableMode = ini.ReadBool(master, "portable", FOptPortableMode);
  FOptDevMode = ini.ReadBool(master, "devmode", FOptDevMode);
  FOptNoConfigRead = ini.ReadBool(master, "noreadconfig", FOptNoConfigRead);
  // Once writing is forbidden (a CD-ROM), master.config cannot allow it again.
  if (!FOptNoConfigWrite) FOptNoConfigWrite = ini.ReadBool(master, "nowriteconfig", FOptNoConfigWrite);
  FOptEnableLog = ini.ReadBool(log, "enablelog", FOptEnableLog);
  FOptDiagnosticLog = ini.ReadBool(log, "diagnosticlog", FOptDiagnosticLog);
  FOptSessionLog = ini.ReadBool(log, "sessionlog", FOptSessionLog);
}

const std::vector<std::string>& TAppConfig::SwitchNames() {
  static const std::vector<std::string> names = {"log",          "diag", "nowriteconfig", "nwc",
                                                 "noreadconfig", "nrc",  "portable",      "dev"};
  return names;
}

void TAppConfig::ProcessCommandLine() {
  // A switch can only switch an option on.
  const TCmdLineReader& reader = *FCmdLineReader;
  if (reader.HasArg("log")) FOptEnableLog = true;
  if (reader.HasArg("diag")) {
    FOptEnableLog = true;
    FOptDiagnosticLog = true;
  }
  if (reader.HasArg("nowriteconfig") || reader.HasArg("nwc")) FOptNoConfigWrite = true;
  if (reader.HasArg("noreadconfig") || reader.HasArg("nrc")) FOptNoConfigRead = true;
  if (reader.HasArg("portable")) FOptPortableMode = true;
  if (reader.HasArg("dev")) FOptDevMode = true;
}

void TAppConfig::InitializeExtras() { FindSpellDictionaryDirs(); }

void TAppConfig::FindSpellDictionaryDirs() {
  const std::string registry =
      ReadRegistryString(platform::rkLocalMachine, "Software\\Mirelday\\Common\\Spell", "DictionaryPath");
  const std::string programFiles =
      Inside(FSysFolders->ProgramFilesDir(), std::string("Mirelday") + PathDelim + "Common" + PathDelim + "Spell");
  const std::string besideExe = Inside(NormalizeFolderPath(FSysFolders->ThisAppExeDir()), SubFolder("spell"));
  const std::vector<std::string> candidates =
      UsingLocalConfigDir() ? std::vector<std::string>{besideExe, registry, programFiles, FSysFolders->ThisAppExeDir()}
                            : std::vector<std::string>{registry, programFiles, besideExe, FSysFolders->ThisAppExeDir()};
  for (const std::string& candidate : candidates) {
    if (candidate.empty() || !FolderExists(candidate)) continue;
    const bool known = std::any_of(FSpellDictionaryDirs.begin(), FSpellDictionaryDirs.end(), [&](const auto& dir) {
      return platform::CompareTextIgnoreCase(dir, candidate) == 0;
    });
    if (!known) FSpellDictionaryDirs.push_back(candidate);
  }
}

bool TAppConfig::UsingDevEnvironment() const { return FOptDevMode || FRunningUnderDevEnvironment; }

bool TAppConfig::UsingLocalConfigDir() const {
  return FOptPortableMode || FSysFolders->RunningFromRemovableDrive() || UsingDevEnvironment();
}

std::string TAppConfig::BaseConfigDir() const {
  if (UsingLocalConfigDir()) return NormalizeFolderPath(FSysFolders->ThisAppExeDir());
  return NormalizeFolderPath(
      Inside(NormalizeFolderPath(Inside(FSysFolders->UserAppDataDir(), VendorID())), ApplicationID()));
}

std::string TAppConfig::BaseDataDir() const { return FSysFolders->UserMyDocumentsDir(); }
std::string TAppConfig::EffectiveConfigDir() const { return Inside(BaseConfigDir(), SubFolder("config")); }
std::string TAppConfig::EffectiveDataDir() const { return BaseDataDir(); }
std::string TAppConfig::EffectiveLogDir() const { return Inside(BaseConfigDir(), SubFolder("log")); }

std::string TAppConfig::EffectiveConfigFilename() const {
  return Inside(EffectiveConfigDir(), ConfigID() + "-config" + ConfigFileExt());
}

std::string TAppConfig::EffectiveLogFilename() const { return Inside(EffectiveLogDir(), ConfigID() + ".log"); }

std::string TAppConfig::MasterConfigFilename() const { return Inside(FSysFolders->ThisAppExeDir(), "master.config"); }

std::string TAppConfig::FormStateFilename() const {
  return Inside(EffectiveConfigDir(), ConfigID() + "-formstate" + ConfigFileExt());
}

std::string TAppConfig::SpellConfigDir() const {
  // Portable mode alone does not move the spell-checker's folder.
  if (UsingDevEnvironment() || FSysFolders->RunningFromRemovableDrive()) return EffectiveConfigDir();
  return Inside(NormalizeFolderPath(Inside(FSysFolders->UserAppDataDir(), VendorID())),
                SubFolder("Common") + SubFolder("spell"));
}

std::string TAppConfig::SpellConfigFilename() const {
  return Inside(SpellConfigDir(), ConfigID() + "-spell" + ConfigFileExt());
}

std::string TAppConfig::ConfigID() const { return FSysFolders->ThisAppBareName(); }
std::string TAppConfig::ApplicationID() const { return FSysFolders->ThisAppBareName(); }

std::string TAppConfig::RunModeName() const {
  if (SysFolders().RunningFromCDROMDrive()) return "read-only medium";
  if (UsingDevEnvironment()) return "developer";
  if (UsingLocalConfigDir()) return "portable";
  return "normal";
}

std::string TAppConfig::RunModeReason() const {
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

std::string TAppConfig::NoReadReason() const {
  const TCmdLineReader& reader = CmdLineReader();
  return reader.HasArg("noreadconfig") || reader.HasArg("nrc") ? "the /noreadconfig switch"
                                                               : "noreadconfig=1 in master.config";
}

std::string TAppConfig::NoWriteReason() const {
  if (SysFolders().RunningFromCDROMDrive()) return "read-only medium";
  const TCmdLineReader& reader = CmdLineReader();
  return reader.HasArg("nowriteconfig") || reader.HasArg("nwc") ? "the /nowriteconfig switch"
                                                                : "nowriteconfig=1 in master.config";
}

bool TAppConfig::ConfigFileExists() const {
  const std::string fileName = EffectiveConfigFilename();
  return !fileName.empty() && platform::FileSystem().FileExists(fileName);
}
bool TAppConfig::ConfigDirExists() const { return FolderExists(EffectiveConfigDir()); }
bool TAppConfig::DataDirExists() const { return FolderExists(EffectiveDataDir()); }

bool TAppConfig::CanReadConfig() const { return !FOptNoConfigRead && ConfigFileExists(); }

bool TAppConfig::CanWriteConfig() { return !FOptNoConfigWrite && EnsureConfigDir(); }

bool TAppConfig::EnsureDir(const std::string& path) {
  if (path.empty()) return false;
  return EnsureFolder(path, !FOptNoConfigWrite) == 0;
}

bool TAppConfig::EnsureConfigDir() { return EnsureDir(EffectiveConfigDir()); }
bool TAppConfig::EnsureDataDir() { return EnsureDir(EffectiveDataDir()); }
bool TAppConfig::EnsureLogDir() { return EnsureDir(EffectiveLogDir()); }
bool TAppConfig::SpellEnsureConfigDir() { return EnsureDir(SpellConfigDir()); }

void TAppConfig::EnsureFolders() {
  EnsureConfigDir();
  EnsureDataDir();
  EnsureLogDir();
}

void TAppConfig::LoadConfig() {
  if (!CanReadConfig()) return;
  DoLoadConfig();
  AfterLoadConfig();
}

void TAppConfig::SaveConfig() {
  if (!CanWriteConfig()) return;
  EnsureConfigDir();
  BeforeSaveConfig();
  DoSaveConfig();
}

}  // namespace qv
