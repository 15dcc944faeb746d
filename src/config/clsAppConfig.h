#pragma once
// The application configuration: decides the run mode (normal, portable,
// developer environment, read-only medium), where configuration, data and log
// files live and whether the configuration may be read and written, from three
// layers -- built-in defaults, master.config beside the executable, and the
// command line. What a product stores is left to its subclass, through the
// DoLoadConfig and DoSaveConfig hooks.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Sets.h"

namespace qv {

class TCmdLineReader;
class TCustomIniFile;
class TFileVersionInfo;
class TSysFolders;

enum TConfigFlag : std::uint8_t { cfDoCommandLine, cfDoEnsureFolders, cfDoMasterConfig };
using TConfigFlags = TSet<TConfigFlag, std::uint8_t>;

class TAppConfig {
 public:
  // Builds a configuration object of class T (TAppConfig or a subclass) and,
  // when autoInitialize, initializes it. Construction completes before any
  // virtual operation runs, so a subclass's overrides are the ones that run.
  template <typename T = TAppConfig, typename... Args>
  static std::unique_ptr<T> Create(bool autoInitialize, Args&&... args) {
    std::unique_ptr<T> config(new T(std::forward<Args>(args)...));
    config->Construct(autoInitialize);
    return config;
  }

  virtual ~TAppConfig();
  TAppConfig(const TAppConfig&) = delete;
  TAppConfig& operator=(const TAppConfig&) = delete;

  // Runs the start-up steps; a second call raises EConfigError.
  void Initialize();

  // The names of the command-line switches the configuration acts on
  // ("portable", "nwc", ...), for front ends that parse the rest themselves.
  static const std::vector<std::string>& SwitchNames();

  // The class's name, for messages.
  virtual std::string ClassName() const { return "TAppConfig"; }

  TConfigFlags Flags() const { return FFlags; }
  void SetFlags(TConfigFlags flags) { FFlags = flags; }
  bool IsInitialized() const { return FIsInitialized; }
  std::chrono::system_clock::time_point AppStartTime() const { return FAppStartTime; }
  std::uint32_t AppStartTicks() const { return FAppStartTicks; }
  bool RunningUnderDevEnvironment() const { return FRunningUnderDevEnvironment; }
  const TSysFolders& SysFolders() const { return *FSysFolders; }
  TCmdLineReader& CmdLineReader() const { return *FCmdLineReader; }
  TFileVersionInfo& VersionInfo() const { return *FVersionInfo; }
  bool OptNoConfigRead() const { return FOptNoConfigRead; }
  bool OptNoConfigWrite() const { return FOptNoConfigWrite; }
  bool OptDevMode() const { return FOptDevMode; }
  bool OptPortableMode() const { return FOptPortableMode; }
  bool OptEnableLog() const { return FOptEnableLog; }
  bool OptDiagnosticLog() const { return FOptDiagnosticLog; }
  bool OptSessionLog() const { return FOptSessionLog; }
  bool ConfigFileFoundOnStartup() const { return FConfigFileFoundOnStartup; }
  const std::vector<std::string>& SpellDictionaryDirs() const { return FSpellDictionaryDirs; }

  // Run mode, folders and file names, recomputed on every call.
  virtual bool UsingDevEnvironment() const;
  virtual bool UsingLocalConfigDir() const;
  virtual std::string BaseConfigDir() const;
  virtual std::string BaseDataDir() const;
  virtual std::string EffectiveConfigDir() const;
  virtual std::string EffectiveDataDir() const;
  virtual std::string EffectiveLogDir() const;
  virtual std::string EffectiveConfigFilename() const;
  virtual std::string EffectiveLogFilename() const;
  virtual std::string MasterConfigFilename() const;
  // Why master.config is there but could not be read, so that none of its
  // settings count; empty when it was read or is absent.
  const std::string& MasterConfigProblem() const { return FMasterConfigProblem; }
  virtual std::string FormStateFilename() const;
  virtual std::string SpellConfigDir() const;
  std::string SpellConfigFilename() const;
  virtual std::string ConfigFileExt() const { return ".ini"; }
  virtual std::string ConfigID() const;
  virtual std::string ApplicationID() const;
  virtual std::string VendorID() const { return "Mirelday"; }
  virtual std::string MasterConfigSection() const { return "MasterConfig"; }
  virtual std::string LogConfigSection() const { return "Log"; }
  virtual std::string SpellConfigSection() const { return "Spell"; }

  // The run mode in a word or two ("normal", "portable", "developer",
  // "read-only medium") and why it applies, for the program's info displays.
  std::string RunModeName() const;
  std::string RunModeReason() const;
  // Why reading or writing the configuration is switched off.
  std::string NoReadReason() const;
  std::string NoWriteReason() const;

  bool ConfigFileExists() const;
  bool ConfigDirExists() const;
  bool DataDirExists() const;
  virtual bool CanReadConfig() const;
  // Creates the configuration folder when it is missing and writing is allowed.
  virtual bool CanWriteConfig();
  bool SpellEnsureConfigDir();

  void LoadConfig();
  void SaveConfig();

 protected:
  TAppConfig();

  // The executable whose folder and name identify the application; empty means
  // the running one. A front end that stands in for another program (the
  // command line for the window program beside it) names that program here.
  virtual std::string ApplicationExecutablePath() const { return {}; }

  virtual TConfigFlags DefaultFlags() const;
  virtual void SetDefaults();
  virtual void CreateObjects();
  virtual void FreeObjects();
  virtual void ProcessCommandLine();
  virtual void EnsureFolders();
  virtual void InitializeExtras();
  virtual void ReadMasterConfig(TCustomIniFile& ini);
  virtual void DoLoadConfig() {}
  virtual void DoSaveConfig() {}
  virtual void BeforeSaveConfig() {}
  virtual void AfterLoadConfig() {}
  virtual void FindSpellDictionaryDirs();

  bool EnsureConfigDir();
  bool EnsureDataDir();
  bool EnsureLogDir();
  // True when the folder exists afterwards; creates it (and its parents) unless
  // writing is forbidden. An empty path (a base folder the system could not
  // name) is never created.
  bool EnsureDir(const std::string& path);

 private:
  void Construct(bool autoInitialize);
  void LoadMasterConfig();

  TConfigFlags FFlags;
  bool FIsInitialized = false;
  std::chrono::system_clock::time_point FAppStartTime;
  std::uint32_t FAppStartTicks = 0;
  bool FRunningUnderDevEnvironment = false;
  std::unique_ptr<TSysFolders> FSysFolders;
  std::unique_ptr<TCmdLineReader> FCmdLineReader;
  std::unique_ptr<TFileVersionInfo> FVersionInfo;
  bool FOptNoConfigRead = false;
  bool FOptNoConfigWrite = false;
  bool FOptDevMode = false;
  bool FOptPortableMode = false;
  bool FOptEnableLog = false;
  bool FOptDiagnosticLog = false;
  bool FOptSessionLog = true;
  bool FConfigFileFoundOnStartup = false;
  std::string FMasterConfigProblem;
  std::vector<std::string> FSpellDictionaryDirs;
};

}  // namespace qv
