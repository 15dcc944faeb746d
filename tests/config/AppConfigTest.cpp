// Run mode, folders and files of the application configuration, decided from
// the defaults, master.config and the command line, on a made-up desktop inside
// a temporary folder.

#include "config/clsAppConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "config/clsCmdLineReader.h"
#include "config/clsSysFolders.h"
#include "fakes/FakeConfigDesktop.h"
#include "platform/TargetOS.h"
#include "support/IniFiles.h"
#include "support/gfExcept.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using fakes::TConfigSystem;
using fakes::TDriveKindFileSystem;
using testing::TTempFolder;

constexpr char D = PathDelim;

// Counts the hooks; the class name shows up in messages.
class TTestConfig : public TAppConfig {
 public:
  int Loads = 0;
  int Saves = 0;
  std::string ClassName() const override { return "TTestConfig"; }

 protected:
  void DoLoadConfig() override { ++Loads; }
  void DoSaveConfig() override { ++Saves; }
};

class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = Temp.Text("");
    System.Folders = {{26, Root + "appdata"}, {5, Root + "docs"}, {38, Root + "programs"}};
    fs::create_directories(Temp / "appdata");
    fs::create_directories(Temp / "app");
    UseExecutable("Quorvel");
  }

  void UseExecutable(const std::string& bareName) {
    System.ExePath = Root + "app" + D + bareName + (TargetIsWindows ? ".exe" : "");
  }

  // A configuration read from the given command line (program name left out).
  std::unique_ptr<TTestConfig> Start(std::vector<std::string> switches = {}) {
    auto config = TAppConfig::Create<TTestConfig>(false);
    switches.insert(switches.begin(), System.ExePath);
    config->CmdLineReader().ReadCommandLine(switches);
    config->Initialize();
    return config;
  }

  void WriteMasterConfig(const std::string& text) { testing::WriteBytes(Temp / "app" / "master.config", text); }

  std::string AppDataConfigDir(const std::string& bareName = "Quorvel") const {
    return Root + "appdata" + D + "Mirelday" + D + bareName + D + "config" + D;
  }
  std::string LocalConfigDir() const { return Root + "app" + D + "config" + D; }

  TTempFolder Temp;
  std::string Root;
  TConfigSystem System;
  TDriveKindFileSystem Files;
};

TEST_F(AppConfigTest, NormalModeKeepsTheConfigurationUnderTheUsersApplicationData) {
  const auto config = Start();
  EXPECT_FALSE(config->UsingLocalConfigDir());
  EXPECT_EQ(config->EffectiveConfigDir(), AppDataConfigDir());
  EXPECT_EQ(config->EffectiveConfigFilename(), AppDataConfigDir() + "Quorvel-config.ini");
  EXPECT_EQ(config->EffectiveLogDir(), Root + "appdata" + D + "Mirelday" + D + "Quorvel" + D + "log" + D);
  EXPECT_EQ(config->EffectiveLogFilename(), config->EffectiveLogDir() + "Quorvel.log");
  EXPECT_EQ(config->FormStateFilename(), AppDataConfigDir() + "Quorvel-formstate.ini");
  EXPECT_EQ(config->EffectiveDataDir(), Root + "docs" + D);
  EXPECT_EQ(config->MasterConfigFilename(), Root + "app" + D + "master.config");
  EXPECT_EQ(config->SpellConfigDir(), Root + "appdata" + D + "Mirelday" + D + "Common" + D + "spell" + D);
  EXPECT_EQ(config->SpellConfigFilename(), config->SpellConfigDir() + "Quorvel-spell.ini");
  EXPECT_EQ(config->AppStartTicks(), 4242u);
  // Start-up created the configuration, documents and log folders.
  EXPECT_TRUE(config->ConfigDirExists());
  EXPECT_TRUE(config->DataDirExists());
  EXPECT_TRUE(fs::is_directory(Temp / "appdata" / "Mirelday" / "Quorvel" / "log"));
  EXPECT_FALSE(config->ConfigFileFoundOnStartup());
  EXPECT_TRUE(config->OptSessionLog());
}

TEST_F(AppConfigTest, PortableSwitchMovesConfigurationAndLogBesideTheProgram) {
  for (const char* portable : {"/portable", "-PORTABLE", "/Portable:anything"}) {
    const auto config = Start({portable});
    EXPECT_TRUE(config->OptPortableMode()) << portable;
    EXPECT_EQ(config->EffectiveConfigDir(), LocalConfigDir()) << portable;
    EXPECT_EQ(config->EffectiveLogDir(), Root + "app" + D + "log" + D);
    // Portable mode alone leaves the spell-checker's folder where it was.
    EXPECT_EQ(config->SpellConfigDir(), Root + "appdata" + D + "Mirelday" + D + "Common" + D + "spell" + D);
  }
  EXPECT_FALSE(Start({"--portable"})->OptPortableMode());
}

TEST_F(AppConfigTest, DeveloperModeUsesLocalFoldersForEverything) {
  const auto config = Start({"/dev"});
  EXPECT_TRUE(config->UsingDevEnvironment());
  EXPECT_TRUE(config->UsingLocalConfigDir());
  EXPECT_EQ(config->SpellConfigDir(), config->EffectiveConfigDir());
}

TEST_F(AppConfigTest, RemovableAndReadOnlyMedia) {
  Files.Kind = platform::dtRemovable;
  const auto removable = Start();
  EXPECT_TRUE(removable->UsingLocalConfigDir());
  EXPECT_FALSE(removable->OptNoConfigWrite());
  EXPECT_EQ(removable->SpellConfigDir(), removable->EffectiveConfigDir());

  fs::remove_all(Temp / "app" / "config");
  fs::remove_all(Temp / "app" / "log");
  Files.Kind = platform::dtCDROM;
  WriteMasterConfig("[MasterConfig]\nnowriteconfig=0\n");
  const auto cdrom = Start();
  EXPECT_TRUE(cdrom->UsingLocalConfigDir());
  EXPECT_TRUE(cdrom->OptNoConfigWrite()) << "nothing can allow writing to a CD-ROM";
  EXPECT_FALSE(cdrom->ConfigDirExists()) << "no folder is created on a read-only medium";
  EXPECT_FALSE(cdrom->CanWriteConfig());
}

TEST_F(AppConfigTest, MasterConfigLayersBetweenDefaultsAndCommandLine) {
  struct TCase {
    const char* MasterConfig;
    std::vector<std::string> Switches;
    bool Portable, SessionLog, NoRead, EnableLog, Diagnostic;
  };
  const TCase cases[] = {
      {"[MasterConfig]\nportable=1\n", {}, true, true, false, false, false},
      {"[masterconfig]\r\n  PORTABLE = 1 \r\n", {}, true, true, false, false, false},
      {"[MasterConfig]\n; beside the program\nportable=1\n", {}, true, true, false, false, false},
      {"[MasterConfig]\nportable=1   ; beside the program\n", {}, false, true, false, false, false},  // no integer
      {"[MasterConfig]\nportable=0\n", {"/portable"}, true, true, false, false, false},
      {"[Log]\nsessionlog=0\n", {}, false, false, false, false, false},
      {"[Log]\nsessionlog=no\nenablelog=yes\n", {}, false, true, false, false, false},  // not integers
      {"[MasterConfig]\nnoreadconfig=0x1\n[Log]\nenablelog=7\n", {}, false, true, true, true, false},
      {"", {"/log"}, false, true, false, true, false},
      {"", {"/diag"}, false, true, false, true, true},
      {"", {"-NRC"}, false, true, true, false, false},
  };
  for (const TCase& c : cases) {
    WriteMasterConfig(c.MasterConfig);
    const auto config = Start(c.Switches);
    SCOPED_TRACE(c.MasterConfig);
    EXPECT_EQ(config->OptPortableMode(), c.Portable);
    EXPECT_EQ(config->OptSessionLog(), c.SessionLog);
    EXPECT_EQ(config->OptNoConfigRead(), c.NoRead);
    EXPECT_EQ(config->OptEnableLog(), c.EnableLog);
    EXPECT_EQ(config->OptDiagnosticLog(), c.Diagnostic);
  }
}

// The master.config example as the README shows it, read from the README itself.
std::string ReadmeMasterConfigExample() {
  const std::string readme = testing::ReadBytes(fs::path(QV_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("[MasterConfig]");
  if (section == std::string::npos) return {};
  const std::size_t fence = readme.rfind("```ini\n", section);
  const std::size_t end = readme.find("```", section);
  if (fence == std::string::npos || end == std::string::npos) return {};
  const std::size_t start = fence + std::string("```ini\n").size();
  return readme.substr(start, end - start);
}

TEST_F(AppConfigTest, TheReadmesMasterConfigExampleWorksAsWritten) {
  const std::string example = ReadmeMasterConfigExample();
  ASSERT_NE(example.find("portable=1"), std::string::npos) << "no master.config example in the README:\n" << example;
  WriteMasterConfig(example);

  // Every value of the example is read as an integer; none falls back to its default.
  TMemIniFile ini(Root + "app" + D + "master.config");
  constexpr int Unread = -999;
  for (const char* section : {"MasterConfig", "Log"}) {
    std::vector<std::string> keys;
    ini.ReadSection(section, keys);
    EXPECT_FALSE(keys.empty()) << section;
    for (const std::string& key : keys) EXPECT_NE(ini.ReadInteger(section, key, Unread), Unread) << key;
  }

  const auto config = Start();
  EXPECT_TRUE(config->OptPortableMode());
  EXPECT_EQ(config->EffectiveConfigDir(), LocalConfigDir());
  EXPECT_FALSE(config->OptDevMode());
  EXPECT_FALSE(config->OptNoConfigRead());
  EXPECT_FALSE(config->OptNoConfigWrite());
  EXPECT_FALSE(config->OptEnableLog());
  EXPECT_FALSE(config->OptDiagnosticLog());
  EXPECT_TRUE(config->OptSessionLog());
}

TEST_F(AppConfigTest, GarbageInMasterConfigNeverStopsStartUp) {
  const std::string garbage[] = {
      std::string("\0\1\2\3\xff\xfe[MasterConfig]\0portable=1", 28),
      "[MasterConfig]\nportable=" + std::string(2'000'000, '9') + "\n",
      "[MasterConfig\nportable==1\n=\n[\n]\n",
      "\xEF\xBB\xBF[MasterConfig]\nportable=1\n",
  };
  for (const std::string& text : garbage) {
    WriteMasterConfig(text);
    EXPECT_NO_THROW(Start());
  }
  EXPECT_TRUE(Start()->OptPortableMode()) << "a byte-order mark does not hide the section";
}

TEST_F(AppConfigTest, NoReadAndNoWriteSwitches) {
  fs::create_directories(AppDataConfigDir());
  testing::WriteBytes(AppDataConfigDir() + "Quorvel-config.ini", "[configuration]\n");

  auto noRead = Start({"/nrc"});
  EXPECT_TRUE(noRead->ConfigFileFoundOnStartup());
  EXPECT_FALSE(noRead->CanReadConfig());
  noRead->LoadConfig();
  EXPECT_EQ(noRead->Loads, 0);

  fs::remove_all(Temp / "appdata" / "Mirelday");
  fs::remove_all(Temp / "docs");
  auto noWrite = Start({"-nwc"});
  EXPECT_FALSE(fs::exists(Temp / "appdata" / "Mirelday")) << "no folder is created with /nwc";
  EXPECT_FALSE(fs::exists(Temp / "docs"));
  EXPECT_FALSE(noWrite->CanWriteConfig());
  noWrite->SaveConfig();
  EXPECT_EQ(noWrite->Saves, 0);

  fs::create_directories(AppDataConfigDir());
  testing::WriteBytes(AppDataConfigDir() + "Quorvel-config.ini", "[configuration]\n");
  auto readOnly = Start({"/nowriteconfig"});
  readOnly->LoadConfig();
  EXPECT_EQ(readOnly->Loads, 1) << "/nwc still reads an existing file";

  auto normal = Start();
  normal->SaveConfig();
  EXPECT_EQ(normal->Saves, 1);
}

// The texts an info display shows: each run mode with the layer that chose it.
TEST_F(AppConfigTest, RunModeTextsNameTheLayerThatDecided) {
  struct TCase {
    const char* MasterConfig;
    std::vector<std::string> Switches;
    std::uint32_t DriveKind;
    const char* Name;
    const char* Reason;
  };
  const TCase cases[] = {
      {"", {}, platform::dtFixed, "normal", "settings live in the user's own folders"},
      {"", {"/portable"}, platform::dtFixed, "portable", "the /portable switch"},
      {"[MasterConfig]\nportable=1\n", {}, platform::dtFixed, "portable", "portable=1 in master.config"},
      {"", {}, platform::dtRemovable, "portable", "the program runs from a removable drive"},
      {"", {"/dev", "/portable"}, platform::dtFixed, "developer", "the /dev switch"},
      {"[MasterConfig]\ndevmode=1\n", {}, platform::dtRemovable, "developer", "devmode=1 in master.config"},
      {"[MasterConfig]\ndevmode=1\n",
       {"/portable"},
       platform::dtCDROM,
       "read-only medium",
       "the program runs from a CD-ROM drive: nothing is written"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reason);
    WriteMasterConfig(c.MasterConfig);
    Files.Kind = c.DriveKind;
    const auto config = Start(c.Switches);
    EXPECT_EQ(config->RunModeName(), c.Name);
    EXPECT_EQ(config->RunModeReason(), c.Reason);
  }

  Files.Kind = platform::dtFixed;
  WriteMasterConfig("[MasterConfig]\nnoreadconfig=1\nnowriteconfig=1\n");
  EXPECT_EQ(Start()->NoReadReason(), "noreadconfig=1 in master.config");
  EXPECT_EQ(Start()->NoWriteReason(), "nowriteconfig=1 in master.config");
  EXPECT_EQ(Start({"-NRC"})->NoReadReason(), "the /noreadconfig switch");
  EXPECT_EQ(Start({"/noreadconfig"})->NoReadReason(), "the /noreadconfig switch");
  EXPECT_EQ(Start({"/nwc"})->NoWriteReason(), "the /nowriteconfig switch");
  Files.Kind = platform::dtCDROM;
  EXPECT_EQ(Start({"/nwc"})->NoWriteReason(), "read-only medium");
}

TEST_F(AppConfigTest, ARenamedExecutableMovesTheConfiguration) {
  UseExecutable("other");
  const auto config = Start();
  EXPECT_EQ(config->ConfigID(), "other");
  EXPECT_EQ(config->EffectiveConfigFilename(), AppDataConfigDir("other") + "other-config.ini");
}

TEST_F(AppConfigTest, SecondInitializeRaisesWithTheClassName) {
  const auto config = Start();
  try {
    config->Initialize();
    FAIL() << "no error";
  } catch (const EConfigError& e) {
    EXPECT_EQ(e.Message(), "TTestConfig: already initialized.");
  }
  EXPECT_TRUE(config->IsInitialized());
}

TEST_F(AppConfigTest, UnresolvedBaseFoldersDoNotStopStartUp) {
  System.Folders.erase(5);   // no documents folder
  System.Folders.erase(26);  // no application-data folder
  const fs::path strayFolder = fs::current_path() / "Mirelday";
  ASSERT_FALSE(fs::exists(strayFolder));
  std::unique_ptr<TTestConfig> config;
  EXPECT_NO_THROW(config = Start());
  EXPECT_EQ(config->EffectiveDataDir(), "");
  EXPECT_FALSE(config->DataDirExists());
  // Without an application-data folder there is no configuration folder, not
  // one relative to wherever the program was started.
  EXPECT_EQ(config->EffectiveConfigDir(), "");
  EXPECT_EQ(config->EffectiveConfigFilename(), "");
  EXPECT_FALSE(config->CanWriteConfig());
  config->SaveConfig();
  EXPECT_EQ(config->Saves, 0);
  EXPECT_FALSE(fs::exists(strayFolder));
  std::error_code ignored;
  fs::remove_all(strayFolder, ignored);
}

TEST_F(AppConfigTest, SpellDictionaryFoldersInCandidateOrder) {
  const std::string registryDir = Root + "dictionaries";
  fs::create_directories(Temp / "dictionaries");
  fs::create_directories(Temp / "programs" / "Mirelday" / "Common" / "Spell");
  fs::create_directories(Temp / "app" / "spell");
  System.Registry["Software\\Mirelday\\Common\\Spell|DictionaryPath"] = registryDir;
  const std::string programFilesDir = Root + "programs" + D + "Mirelday" + D + "Common" + D + "Spell";
  const std::string besideExe = Root + "app" + D + "spell" + D;
  const std::string exeDir = Root + "app" + D;

  EXPECT_EQ(Start()->SpellDictionaryDirs(),
            (std::vector<std::string>{registryDir, programFilesDir, besideExe, exeDir}));
  EXPECT_EQ(Start({"/portable"})->SpellDictionaryDirs(),
            (std::vector<std::string>{besideExe, registryDir, programFilesDir, exeDir}));

  // A registry value naming a folder that is not there is passed over.
  System.Registry["Software\\Mirelday\\Common\\Spell|DictionaryPath"] = Root + "missing";
  EXPECT_EQ(Start()->SpellDictionaryDirs(), (std::vector<std::string>{programFilesDir, besideExe, exeDir}));
}

#ifdef _WIN32
// The real registry: the value is written where the configuration looks.
TEST(Win32AppConfig, FindsTheDictionaryFolderNamedInTheRegistry) {
  TTempFolder dictionaries;
  const std::wstring keyPath = L"Software\\Mirelday\\Common\\Spell";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring value = dictionaries.Path().wstring();
  RegSetValueExW(key, L"DictionaryPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  auto config = TAppConfig::Create<TTestConfig>(false);
  config->SetFlags(config->Flags().Exclude(cfDoEnsureFolders));
  config->CmdLineReader().ReadCommandLine({"Quorvel.exe"});
  config->Initialize();
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath.c_str());

  ASSERT_FALSE(config->SpellDictionaryDirs().empty());
  EXPECT_EQ(config->SpellDictionaryDirs().front(), testing::PathText(dictionaries.Path()));
}
#endif

}  // namespace
}  // namespace qv
