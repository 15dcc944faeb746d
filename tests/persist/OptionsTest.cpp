// The program's options in the configuration file: the exact section the
// program writes, and what it makes of files written by hand.

#include "persist/clsConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/ConfigAt.h"
#include "common/TempFolder.h"
#include "config/clsCmdLineReader.h"
#include "platform/TargetOS.h"
#include "support/IniFiles.h"
#include "support/SysUtils.h"
#include "support/gfExcept.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TConfigAt;
using testing::TTempFolder;
using testing::WriteBytes;

class OptionsTest : public ::testing::Test {
 protected:
  // Options and configuration of a run started with the given switches.
  std::unique_ptr<TProgramSettings> Start(std::vector<std::string> switches = {"/portable"}) {
    const std::string exe = Temp.Text("Quorvel") + (TargetIsWindows ? ".exe" : "");
    switches.insert(switches.begin(), exe);
    return std::make_unique<TProgramSettings>([&] {
      auto config = TAppConfig::Create<TConfigAt>(false, exe);
      config->CmdLineReader().ReadCommandLine(switches);
      config->Initialize();
      return config;
    });
  }

  fs::path ConfigFile() const { return Temp / "config" / "Quorvel-config.ini"; }

  void WriteConfig(const std::string& text) {
    fs::create_directories(Temp / "config");
    WriteBytes(ConfigFile(), text);
  }

  // Loads the hand-written file into fresh options, as a start does.
  TQVOptions Loaded(const std::string& text) {
    WriteConfig(text);
    const auto settings = Start();
    AppConfig->TryLoadConfig();
    Problem = AppConfig->LoadProblem();
    return *Options;
  }

  TTempFolder Temp;
  std::string Problem;  // of the last Loaded
};

const std::string DefaultSection = std::string("[configuration]") + LineBreak + "KeyGroups=kgAlpha,kgNum,kgPunct" +
                                   LineBreak + "ModChords=mcWin,mcAltCtrl,mcAltWin,mcCtrlShift,mcCtrlWin,mcShiftWin" +
                                   LineBreak + "ShowActiveFilter=afShowAll" + LineBreak + "ShowGridlines=False" +
                                   LineBreak;

TEST_F(OptionsTest, DefaultsAreSavedAsExactlyFourLinesAndLoadBack) {
  const TQVOptions defaults;
  EXPECT_EQ(defaults.ModChords().ToBits(), 0x07B0);
  EXPECT_EQ(defaults.KeyGroups().ToBits(), 0x51);
  EXPECT_EQ(defaults.ShowActiveFilter(), afShowAll);
  EXPECT_FALSE(defaults.ShowGridlines());
  {
    const auto settings = Start();
    AppConfig->SaveConfig();
  }
  EXPECT_EQ(ReadBytes(ConfigFile()), DefaultSection);

  const TQVOptions loaded = Loaded(ReadBytes(ConfigFile()));
  EXPECT_EQ(loaded.ModChords(), defaults.ModChords());
  EXPECT_EQ(loaded.KeyGroups(), defaults.KeyGroups());
}

TEST_F(OptionsTest, ChangedChoicesRoundTrip) {
  {
    const auto settings = Start();
    Options->SetModChords({mcNone, mcAltCtrlShiftWin});
    Options->SetKeyGroups({});
    Options->SetShowActiveFilter(afShowOnlyInactive);
    Options->SetShowGridlines(true);
    AppConfig->SaveConfig();
  }
  EXPECT_NE(ReadBytes(ConfigFile()).find(std::string("KeyGroups=") + LineBreak), std::string::npos)
      << "no key group ticked is an empty value";
  const TQVOptions loaded = Loaded(ReadBytes(ConfigFile()));
  EXPECT_EQ(loaded.ModChords(), (TModChords{mcNone, mcAltCtrlShiftWin}));
  EXPECT_TRUE(loaded.KeyGroups().IsEmpty());
  EXPECT_EQ(loaded.ShowActiveFilter(), afShowOnlyInactive);
  EXPECT_TRUE(loaded.ShowGridlines());
}

TEST_F(OptionsTest, HandWrittenFilesLoadTolerantlyAndStopAtABadName) {
  struct TCase {
    const char* Text;
    TModChords Chords;
    TKeyGroups Groups;
    TShowActiveFilter Filter;
    bool Gridlines;
    const char* Problem = "";
  };
  const TCase cases[] = {
      // Lower case, brackets and blanks in sets.
      {"[CONFIGURATION]\nkeygroups=[kgfunc, KGNAV]\nmodchords= [ mcnone ]\nshowactivefilter=afshowonlyactive\n"
       "showgridlines=true\n",
       {mcNone},
       {kgFunc, kgNav},
       afShowOnlyActive,
       true},
      // A closing bracket also separates names.
      {"[configuration]\nKeyGroups=[kgAlpha] ,kgNum\nModChords=mcWin]mcAltCtrl\n",
       {mcWin, mcAltCtrl},
       {kgAlpha, kgNum},
       afShowAll,
       false},
      // A missing key leaves its option as it was.
      {"[configuration]\nKeyGroups=kgMedia\n", DefaultModChords, {kgMedia}, afShowAll, false},
      // A name that is no chord: KeyGroups (before it in name order) is loaded,
      // ModChords and everything after it keep their defaults.
      {"[configuration]\nKeyGroups=kgFunc\nModChords=mcWin,mcHyper\nShowActiveFilter=afShowOnlyActive\n"
       "ShowGridlines=True\n",
       DefaultModChords,
       {kgFunc},
       afShowAll,
       false,
       "ModChords: Invalid property element: mcHyper"},
      // A bad filter name: the sets before it are loaded.
      {"[configuration]\nKeyGroups=kgNav\nModChords=mcAlt\nShowActiveFilter=afShowSome\nShowGridlines=True\n",
       {mcAlt},
       {kgNav},
       afShowAll,
       false,
       "ShowActiveFilter: Invalid property element: afShowSome"},
      // No section at all, and garbage.
      {"[other]\nKeyGroups=kgFunc\n", DefaultModChords, DefaultKeyGroups, afShowAll, false},
      {"\x01\x02[configuration\nKeyGroups==\nModChords=,,,\n", DefaultModChords, DefaultKeyGroups, afShowAll, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TQVOptions loaded = Loaded(c.Text);
    EXPECT_EQ(loaded.ModChords(), c.Chords);
    EXPECT_EQ(loaded.KeyGroups(), c.Groups);
    EXPECT_EQ(loaded.ShowActiveFilter(), c.Filter);
    EXPECT_EQ(loaded.ShowGridlines(), c.Gridlines);
    EXPECT_EQ(Problem, c.Problem);
  }
}

TEST_F(OptionsTest, TryLoadConfigForgetsTheProblemOfAnEarlierLoad) {
  WriteConfig("[configuration]\nKeyGroups=kgFunc,kgNone\n");
  const auto settings = Start();
  AppConfig->TryLoadConfig();
  EXPECT_EQ(AppConfig->LoadProblem(), "KeyGroups: Invalid property element: kgNone");
  EXPECT_EQ(Options->KeyGroups(), DefaultKeyGroups);
  EXPECT_THROW(AppConfig->LoadConfig(), EConvertError) << "the plain load still reports the failure";

  WriteConfig("[configuration]\nKeyGroups=kgFunc\n");
  AppConfig->TryLoadConfig();
  EXPECT_EQ(AppConfig->LoadProblem(), "");
  EXPECT_EQ(Options->KeyGroups(), (TKeyGroups{kgFunc}));
}

TEST_F(OptionsTest, SavingReplacesTheSectionAndKeepsOtherSections) {
  WriteConfig("[mine]\nnote=kept\n[configuration]\nKeyGroups=kgFunc\nAddedByHand=1\n");
  {
    const auto settings = Start();
    AppConfig->LoadConfig();
    AppConfig->SaveConfig();
  }
  TMemIniFile ini(testing::PathText(ConfigFile()));
  EXPECT_EQ(ini.ReadString("mine", "note", ""), "kept");
  EXPECT_FALSE(ini.ValueExists("configuration", "AddedByHand"));
  EXPECT_EQ(ini.ReadString("configuration", "KeyGroups", ""), "kgFunc");
}

TEST_F(OptionsTest, WritingSwitchedOffLeavesTheFileAlone) {
  const std::string before = "[configuration]\nKeyGroups=kgFunc\n";
  WriteConfig(before);
  {
    const auto settings = Start({"/portable", "/nwc"});
    AppConfig->LoadConfig();
    EXPECT_EQ(Options->KeyGroups(), (TKeyGroups{kgFunc}));
    Options->SetKeyGroups({kgNav});
    AppConfig->SaveConfig();
  }
  EXPECT_EQ(ReadBytes(ConfigFile()), before);
}

TEST_F(OptionsTest, GlobalsLiveOnlyInsideTheirScope) {
  EXPECT_EQ(Options, nullptr);
  EXPECT_EQ(AppConfig, nullptr);
  {
    const auto settings = Start();
    EXPECT_NE(Options, nullptr);
    EXPECT_NE(AppConfig, nullptr);
    EXPECT_EQ(AppConfig->ClassName(), "TQVConfig");
  }
  EXPECT_EQ(Options, nullptr);
  EXPECT_EQ(AppConfig, nullptr);

  // A configuration that cannot be built leaves no global pointing at freed options.
  EXPECT_THROW(TProgramSettings([]() -> std::unique_ptr<TQVConfig> { throw EConfigError("no folders"); }),
               EConfigError);
  EXPECT_EQ(Options, nullptr);
  EXPECT_EQ(AppConfig, nullptr);
}

}  // namespace
}  // namespace qv
