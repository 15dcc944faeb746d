// The main window's behaviour, driven through a window without a toolkit.

#include "ui/frmQVmain.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>

#include "common/ConfigAt.h"
#include "common/TempFolder.h"
#include "config/clsCmdLineReader.h"
#include "config/gfFileVersionInfo.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeMainView.h"
#include "fakes/FakeOwners.h"
#include "fakes/FakePlatform.h"
#include "model/ResultsText.h"
#include "model/clsGroupListing.h"
#include "persist/clsConfig.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/gfPaths.h"
#include "ui/dmMaster.h"

namespace qv::ui {
namespace {

namespace fs = std::filesystem;
using qv::fakes::TFakeKeyboardLayout;
using qv::fakes::TFakeMainView;
using qv::fakes::TFakeProbe;
using qv::testing::PathText;
using qv::testing::ReadBytes;
using qv::testing::TConfigAt;
using qv::testing::TTempFolder;
using qv::testing::WriteBytes;

// A layout that names the punctuation keys, names Caps Lock in lower case and
// leaves Print Screen and Scroll Lock without a name, so some Key cells are empty.
std::map<int, std::string> TestLayout() {
  auto names = qv::fakes::UsPunctuationNames();
  for (int code = 0x60; code <= 0x69; ++code) names[code] = "Num " + std::to_string(code - 0x60);
  names[0x6A] = "Num *";
  names[0x6B] = "Num +";
  names[0x6D] = "Num -";
  names[0x6E] = "Num Del";
  names[0x6F] = "Num /";
  names[0x14] = "caps lock";
  return names;
}

class FormMainTest : public ::testing::Test {
 protected:
  FormMainTest() {
    fs::create_directories(Temp / "Documents");
    System.FolderPath = Temp.Text("Documents");
  }
  ~FormMainTest() override { FreeMasterDataModule(); }

  // Starts the program: settings, then the window, as start-up does.
  void Start(std::vector<std::string> switches = {"/portable"}) {
    Form.reset();
    Settings.reset();
    const std::string exe = Temp.Text("Quorvel") + (TargetIsWindows ? ".exe" : "");
    switches.insert(switches.begin(), exe);
    Settings = std::make_unique<TProgramSettings>([&] {
      auto config = TAppConfig::Create<TConfigAt>(false, exe);
      config->CmdLineReader().ReadCommandLine(switches);
      config->Initialize();
      return config;
    });
    View = TFakeMainView();
    Form = std::make_unique<TFormMain>(View);
    Form->SetProbeSession(&Session);
    Form->FormCreate();
  }

  // Closes the window as the close box does.
  void Close() {
    ASSERT_TRUE(Form->FormCloseQuery());
    Form->FormDestroy();
    Form.reset();
    Settings.reset();
  }

  void Tick(TModChords chords, TKeyGroups groups) {
    Form->SetModChords(chords);
    Form->SetKeyGroups(groups);
  }

  fs::path ConfigFile() const { return Temp / "config" / "Quorvel-config.ini"; }
  fs::path FormStateFile() const { return Temp / "config" / "Quorvel-formstate.ini"; }

  TTempFolder Temp;
  fakes::TFakeSystem System;
  fakes::TSystemGuard SystemGuard{&System};
  TFakeKeyboardLayout Layout{TestLayout()};
  // Ctrl+Alt+T, Win+F12, Shift+F5 and Ctrl+1 are held by someone else.
  TFakeProbe Probe{{HotkeyOf(mcAltCtrl, 'T'), HotkeyOf(mcWin, 0x7B), HotkeyOf(mcShift, 0x74), HotkeyOf(mcCtrl, '1')}};
  TProbeSession Session{Probe.Probes()};
  TFakeMainView View;
  std::unique_ptr<TProgramSettings> Settings;
  std::unique_ptr<TFormMain> Form;
};

TModChords AllChords() {
  TModChords all;
  for (TModChord c : AllModChords) all.Include(c);
  return all;
}

TKeyGroups AllGroups() {
  TKeyGroups all;
  for (TKeyGroup g : AllKeyGroups) all.Include(g);
  return all;
}

// ------------------------------------------------------------ start-up

TEST_F(FormMainTest, FirstStartShowsTheDefaultsAndNoResults) {
  Start();
  EXPECT_EQ(View.Page, TPage::tabMain);
  EXPECT_EQ(Form->ModChords(), (TModChords{mcWin, mcAltCtrl, mcAltWin, mcCtrlShift, mcCtrlWin, mcShiftWin}));
  EXPECT_EQ(Form->KeyGroups(), (TKeyGroups{kgAlpha, kgNum, kgPunct}));
  EXPECT_EQ(Form->ShowActiveFilter(), afShowAll);
  EXPECT_FALSE(Form->ShowGridlines());
  EXPECT_EQ(View.Gridlines, false);
  EXPECT_TRUE(View.Rows.empty());
  EXPECT_EQ(Form->Hotkeys().Count(), 0);
  EXPECT_TRUE(View.Totals.empty()) << "no totals until the first fill";
  EXPECT_TRUE(Probe.Asked.empty()) << "no test at start";
  for (TActionId id : {aHotkeyListCopy, aHotkeyListSave, aHotkeyListSelectAll}) {
    EXPECT_FALSE(View.Actions[id].Enabled) << View.Actions[id].Caption;
  }
  EXPECT_TRUE(View.Actions[aTestHotkeys].Enabled);
  EXPECT_TRUE(View.Actions[aHotkeyListShowAll].Checked);
  EXPECT_EQ(View.Actions[aHotkeyListShowOnlyActive].ShortCut, (TActionShortCut{0, VK_F5_CODE}));

  // The save dialog starts in the documents folder with quorvel.txt.
  EXPECT_EQ(Form->SaveInitialDir(), NormalizeFolderPath(Temp.Text("Documents")));
  EXPECT_EQ(Form->SaveFileName(), NormalizeFolderPath(Temp.Text("Documents")) + "quorvel.txt");
}

TEST_F(FormMainTest, WithoutADocumentsFolderTheSaveNameHasNoFolder) {
  System.FolderPath.clear();
  Start();
  EXPECT_EQ(Form->SaveInitialDir(), "");
  EXPECT_EQ(Form->SaveFileName(), "quorvel.txt");
}

TEST_F(FormMainTest, ControlsAreFilledFromTheVocabulary) {
  Start();
  EXPECT_EQ(View.Caption, AppConfig->VersionInfo().ProductName());
  EXPECT_FALSE(View.StatusProduct.empty());
  EXPECT_EQ(View.StatusProduct, View.Caption);
  EXPECT_EQ(View.StatusVersion, "Version " + AppConfig->VersionInfo().FileVersion());
  ASSERT_EQ(View.ChordItems.size(), 16u);
  EXPECT_EQ(View.ChordItems.front(), "N&o modifier");
  EXPECT_EQ(View.ChordItems.back(), "Alt+Ctrl+Shift+Win");
  ASSERT_EQ(View.GroupItems.size(), 7u);
  EXPECT_EQ(View.GroupItems.front(), "Alphab&etical (a-z)");
  EXPECT_EQ(View.GroupItems.back(), "&Punctuation");

  // Seven groups in order, then the total, whose count is their sum and whose keys cell is empty.
  ASSERT_EQ(View.GroupRows.size(), 8u);
  int sum = 0;
  for (TKeyGroup group : AllKeyGroups) {
    const TGroupRow& row = View.GroupRows[group];
    EXPECT_EQ(row[0], KeyGroupName(group));
    EXPECT_EQ(row[1], std::to_string(GroupListing().CountOf(group)));
    EXPECT_EQ(row[2], GroupListing().KeyNamesForGroup(group));
    sum += std::stoi(row[1]);
  }
  EXPECT_EQ(View.GroupRows[7][0], "TOTAL keys");
  EXPECT_EQ(View.GroupRows[7][1], std::to_string(sum));
  EXPECT_EQ(View.GroupRows[7][2], "");
  EXPECT_EQ(sum, 125);

  // The help page: four header lines, then the sections in order.
  EXPECT_EQ(View.Help.rfind("Mirelday Quorvel\r\n", 0), 0u);
  std::size_t at = 0;
  for (const char* marker : {"--- description ---", "--- features ---", "--- usage ---", "--- limitations ---",
                             "--- support ---", "--- distribution ---"}) {
    const std::size_t found = View.Help.find(std::string("\r\n\r\n") + marker + "\r\n\r\n", at);
    ASSERT_NE(found, std::string::npos) << marker;
    at = found + 1;
  }
}

// The help page describes the program as it is, on the system it runs on:
// what it can name of an owner, and how sure that is.
TEST_F(FormMainTest, TheHelpPageDescribesThisPlatformsProgram) {
  Start();
  const std::string& help = View.Help;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = help.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(help.substr(at, end - at));
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], ProgramWebPage);
  const bool namesWindows = lines[2].find("Windows") != std::string::npos;
  const bool namesLinux = lines[2].find("Linux") != std::string::npos;
  EXPECT_EQ(namesWindows, TargetIsWindows) << lines[2];
  EXPECT_EQ(namesLinux, !TargetIsWindows) << lines[2];

  auto section = [&](const std::string& marker) {
    const std::size_t from = help.find("--- " + marker + " ---");
    const std::size_t to = help.find("\r\n--- ", from + 1);
    return help.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  const std::string features = section("features");
  EXPECT_NE(features.find("Who Holds This Hotkey?"), std::string::npos) << features;
  EXPECT_NE(features.find("compares"), std::string::npos) << features;
  const std::string limitations = section("limitations");
  EXPECT_EQ(limitations.find("cannot show"), std::string::npos) << limitations;
  EXPECT_NE(limitations.find("likely owner"), std::string::npos) << limitations;
  EXPECT_NE(limitations.find("not declared by a known program"), std::string::npos) << limitations;
  EXPECT_NE(limitations.find(TargetIsWindows ? "shortcut files" : "Wayland"), std::string::npos) << limitations;
}

// ------------------------------------------------------------ properties

TEST_F(FormMainTest, PropertiesReplaceTheWholeSelection) {
  Start();
  Form->SetModChords({});
  EXPECT_EQ(View.TickedChordCount(), 0);
  EXPECT_EQ(Form->ModChords(), TModChords{});

  Form->SetModChords({mcNone});
  EXPECT_TRUE(View.ChordTicks[0]);
  EXPECT_EQ(View.TickedChordCount(), 1);

  Form->SetKeyGroups({kgFunc, kgPunct});
  EXPECT_EQ(Form->KeyGroups(), (TKeyGroups{kgFunc, kgPunct}));
  View.GroupTicks[kgNav] = true;  // the user ticks one by hand
  EXPECT_EQ(Form->KeyGroups(), (TKeyGroups{kgFunc, kgNav, kgPunct}));

  for (TShowActiveFilter filter : {afShowOnlyInactive, afShowOnlyActive, afShowAll}) {
    Form->SetShowActiveFilter(filter);
    EXPECT_EQ(Form->ShowActiveFilter(), filter);
    int marked = 0;
    for (TActionId id : {aHotkeyListShowAll, aHotkeyListShowOnlyActive, aHotkeyListShowOnlyInactive}) {
      marked += View.Actions[id].Checked ? 1 : 0;
    }
    EXPECT_EQ(marked, 1) << "exactly one show command carries the mark";
  }
  const int fills = View.RowsSetCount;
  Form->SetShowGridlines(true);
  EXPECT_TRUE(Form->ShowGridlines());
  EXPECT_EQ(View.Gridlines, false) << "a setter does not apply the view settings";
  EXPECT_EQ(View.RowsSetCount, fills) << "nor does it refill";
}

// ------------------------------------------------------------- test run

TEST_F(FormMainTest, AllChordsAndGroupsGive2000RowsAndConsistentTotals) {
  Start();
  Tick(AllChords(), AllGroups());
  const int setsBefore = View.RowsSetCount;
  const int totalWritesBefore = View.TotalWrites;
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(View.Rows.size(), 2000u);
  EXPECT_EQ(Probe.Asked.size(), 2000u) << "every key probed once";
  EXPECT_EQ(View.Totals[TTotalField::stResultTotal], "2000");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], "4");
  EXPECT_EQ(View.Totals[TTotalField::stResultInactive], "1996");
  // Emptied and filled once after the probe (each call redraws the list once),
  // each total written once.
  EXPECT_EQ(View.RowsSetCount - setsBefore, 2);
  EXPECT_EQ(View.TotalWrites - totalWritesBefore, 3);
  EXPECT_EQ(View.BusyDepth, 0);
  EXPECT_GE(View.BusyCount, 1);
  EXPECT_EQ(View.Page, TPage::tabMain);
  EXPECT_GE(View.FocusCount, 1);
  for (TActionId id : {aHotkeyListCopy, aHotkeyListSave, aHotkeyListSelectAll}) EXPECT_TRUE(View.Actions[id].Enabled);

  // A held combination reads Yes, with every cell as the results text writes it.
  int yes = 0;
  for (const TResultRow& row : View.Rows) {
    if (row[clActive] == "Yes") ++yes;
    if (row[clModifiers] == "Alt+Ctrl" && row[clKey] == "T") {
      EXPECT_EQ(row, (TResultRow{"Alt+Ctrl", "T", "Yes", "84", "Alphabetical", "2"}));
    }
  }
  EXPECT_EQ(yes, 4);
}

TEST_F(FormMainTest, RowsComeGroupByGroupThenChordByChord) {
  Start();
  Tick({mcCtrl, mcAlt}, {kgFunc, kgAlpha});
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(View.Rows.size(), 2u * 26 + 2u * 24);
  EXPECT_EQ(View.Column(0, clModifiers) + "+" + View.Column(0, clKey), "Alt+A");
  EXPECT_EQ(View.Column(25, clModifiers) + "+" + View.Column(25, clKey), "Alt+Z");
  EXPECT_EQ(View.Column(26, clModifiers) + "+" + View.Column(26, clKey), "Ctrl+A");
  EXPECT_EQ(View.Column(52, clModifiers) + "+" + View.Column(52, clKey), "Alt+F1");
  EXPECT_EQ(View.Column(99, clModifiers) + "+" + View.Column(99, clKey), "Ctrl+F24");

  Tick({mcNone}, {kgFunc});
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(View.Rows.size(), 24u);
  for (const TResultRow& row : View.Rows) {
    EXPECT_EQ(row[clModifiers], "(no modifier)");
    EXPECT_EQ(row[clModCount], "0");
  }

  // Nothing ticked: an empty list and three zeros, and the commands go grey again.
  Tick({}, {kgFunc});
  Form->Execute(aTestHotkeys);
  EXPECT_TRUE(View.Rows.empty());
  EXPECT_EQ(View.Totals[TTotalField::stResultTotal], "0");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], "0");
  EXPECT_EQ(View.Totals[TTotalField::stResultInactive], "0");
  EXPECT_FALSE(View.Actions[aHotkeyListCopy].Enabled);
}

// A probe that fails in the middle of a run, as when the display goes away.
class TFailingProbe : public platform::IHotkeyProbe {
 public:
  bool IsHeld(const platform::THotkey&) override { throw platform::EProbeUnavailable("lost the display"); }
};

// Runs a test on a system that fails in the middle, then returns to the usual one.
void RunFailing(TFormMain& form, TProbeSession& usual) {
  TProbeSession failing({std::make_shared<TFailingProbe>()});
  form.SetProbeSession(&failing);
  form.Execute(aTestHotkeys);
  form.SetProbeSession(&usual);
}

TEST_F(FormMainTest, AFailedRunIsReportedAndTheCursorComesBack) {
  Start();
  Form->Execute(aTestHotkeys);
  ASSERT_FALSE(View.Rows.empty());
  RunFailing(*Form, Session);
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], "lost the display");
  EXPECT_EQ(View.BusyDepth, 0);
  // A run passes through an empty view: nothing of the previous run stays.
  EXPECT_TRUE(View.Rows.empty());
  EXPECT_EQ(View.Totals[TTotalField::stResultTotal], "0");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], "0");
  for (TActionId id : {aHotkeyListCopy, aHotkeyListSave, aHotkeyListSelectAll}) {
    EXPECT_FALSE(View.Actions[id].Enabled) << View.Actions[id].Caption;
  }
}

// Reading who holds what can fail (a damaged registry, a process table that
// goes away); the probe's answers are shown all the same, without owners.
TEST_F(FormMainTest, AnOwnerLookupThatFailsKeepsTheProbesRows) {
  Start();
  struct TFailingSource : IOwnerSource {
    std::string Name() const override { return "failing"; }
    TOwnerReading Read() override { throw std::runtime_error("the registry went away"); }
  };
  TOwnerSources sources;
  sources.push_back(std::make_unique<TFailingSource>());
  Form->SetOwnerSources(std::move(sources));
  Tick({mcAltCtrl}, {kgAlpha});
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(View.Rows.size(), 26u);
  EXPECT_EQ(View.Column(19, clActive), "Yes");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], "1");
  EXPECT_TRUE(View.Actions[aHotkeyListCopy].Enabled);
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_NE(View.Errors[0].find("the registry went away"), std::string::npos) << View.Errors[0];
  EXPECT_EQ(Form->OwnerText(19), "Alt+Ctrl+T: held by another program; not declared by a known program");
  EXPECT_EQ(View.BusyDepth, 0);
}

TEST_F(FormMainTest, AFocusThatCannotBeGivenDoesNotSpoilTheFill) {
  Start();
  View.FocusFails = true;
  Form->Execute(aTestHotkeys);
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_FALSE(View.Rows.empty());
}

// ------------------------------------------------------ filter and view

TEST_F(FormMainTest, F5StepsThroughTheViewsWithoutProbingAgain) {
  Start();
  Tick(AllChords(), AllGroups());
  Form->Execute(aTestHotkeys);
  const std::size_t asked = Probe.Asked.size();
  const auto totals = View.Totals;

  struct Step {
    TShowActiveFilter filter;
    TActionId f5On;
    std::size_t rows;
    const char* active;  // every Active? cell, or nullptr for both kinds
    bool activeBold, inactiveBold;
  };
  const Step steps[] = {
      {afShowOnlyActive, aHotkeyListShowOnlyInactive, 4, "Yes", true, false},
      {afShowOnlyInactive, aHotkeyListShowAll, 1996, "No", false, true},
      {afShowAll, aHotkeyListShowOnlyActive, 2000, nullptr, false, false},
  };
  for (const Step& step : steps) {
    const std::optional<TActionId> f5 = Form->ActionForShortCut({0, VK_F5_CODE});
    ASSERT_TRUE(f5.has_value());
    Form->Execute(*f5);
    EXPECT_EQ(Form->ShowActiveFilter(), step.filter);
    for (TActionId id : {aHotkeyListShowAll, aHotkeyListShowOnlyActive, aHotkeyListShowOnlyInactive}) {
      const TActionShortCut expected = id == step.f5On ? TActionShortCut{0, VK_F5_CODE} : TActionShortCut{};
      EXPECT_EQ(View.Actions[id].ShortCut, expected) << View.Actions[id].Caption;
    }
    EXPECT_EQ(View.Rows.size(), step.rows);
    if (step.active) {
      for (const TResultRow& row : View.Rows) ASSERT_EQ(row[clActive], step.active);
    }
    EXPECT_EQ(View.Bold[TTotalField::stResultActive], step.activeBold);
    EXPECT_EQ(View.Bold[TTotalField::stResultInactive], step.inactiveBold);
    EXPECT_EQ(View.Totals, totals) << "the totals describe the whole run";
  }
  EXPECT_EQ(Probe.Asked.size(), asked) << "no new probe for a change of view";
}

TEST_F(FormMainTest, AShowCommandBeforeAnyRunEmptiesTheListAndShowsZeros) {
  Start();
  View.Page = TPage::tabKeyGroups;
  Form->Execute(aHotkeyListShowOnlyInactive);
  EXPECT_TRUE(View.Rows.empty());
  EXPECT_EQ(View.Totals[TTotalField::stResultTotal], "0");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], "0");
  EXPECT_EQ(View.Totals[TTotalField::stResultInactive], "0");
  EXPECT_EQ(View.Page, TPage::tabMain);
  // Choosing the marked command again keeps the mark.
  Form->Execute(aHotkeyListShowOnlyInactive);
  EXPECT_TRUE(View.Actions[aHotkeyListShowOnlyInactive].Checked);
}

TEST_F(FormMainTest, GridlinesToggleOnBothLists) {
  Start();
  const std::optional<TActionId> ctrlG = Form->ActionForShortCut({MOD_CONTROL_FLAG, 'G'});
  ASSERT_EQ(ctrlG, aShowGridlines);
  Form->Execute(*ctrlG);
  EXPECT_TRUE(Form->ShowGridlines());
  EXPECT_EQ(View.Gridlines, true);
  Form->Execute(*ctrlG);
  EXPECT_EQ(View.Gridlines, false);
}

TEST_F(FormMainTest, ShortcutsFindTheirCommands) {
  Start();
  const std::pair<TActionShortCut, TActionId> table[] = {
      {{0, VK_F9_CODE}, aTestHotkeys},
      {{0, VK_F1_CODE}, aAbout},
      {{MOD_CONTROL_FLAG, '1'}, aNodKeysSelectChords1},
      {{MOD_CONTROL_FLAG, '2'}, aNodKeysSelectChords2},
      {{MOD_CONTROL_FLAG, '3'}, aNodKeysSelectChords3},
      {{MOD_CONTROL_FLAG, 'A'}, aHotkeyListSelectAll},
      {{MOD_CONTROL_FLAG, 'C'}, aHotkeyListCopy},
      {{MOD_CONTROL_FLAG, 'S'}, aHotkeyListSave},
  };
  for (const auto& [shortCut, id] : table)
    EXPECT_EQ(Form->ActionForShortCut(shortCut), id) << ActionShortCutText(shortCut);
  EXPECT_EQ(Form->ActionForShortCut({MOD_CONTROL_FLAG, 'Q'}), std::nullopt);
  EXPECT_EQ(ActionShortCutText({MOD_CONTROL_FLAG, '1'}), "Ctrl+1");
  EXPECT_EQ(ActionShortCutText({0, VK_F5_CODE}), "F5");

  // A disabled command does nothing, even from its key.
  Form->Execute(aHotkeyListCopy);
  EXPECT_FALSE(View.Clipboard.has_value());
}

// Every menu as the user sees it: each item's caption, shortcut and kind of
// mark, and the separators, in order. Any caption, key, mark or order that
// changes shows here.
TEST_F(FormMainTest, EveryMenuShowsItsItemsInOrder) {
  Start();
  auto render = [&](const std::vector<TMenuItem>& items) {
    std::vector<std::string> lines;
    for (const TMenuItem& item : items) {
      if (item.Kind == TMenuItem::Separator) {
        lines.push_back("-");
        continue;
      }
      EXPECT_EQ(item.Kind, TMenuItem::Action);
      const TAction& action = Form->Action(item.ActionId);
      // As the views do: a hidden command has no item.
      if (action.Hidden) continue;
      std::string line = action.Caption;
      if (!action.ShortCut.IsEmpty()) line += "\t" + ActionShortCutText(action.ShortCut);
      if (action.GroupIndex != 0) {
        line += action.Checked ? " (radio, marked)" : " (radio)";
      } else if (action.AutoCheck) {
        line += action.Checked ? " (check, marked)" : " (check)";
      }
      lines.push_back(line);
    }
    return lines;
  };
  using Lines = std::vector<std::string>;
  // Only an X server can be asked for its list of holders.
  const Lines identify = TargetIsWindows ? Lines{"Identify by &Pressing..."}
                                         : Lines{"Identify by &Pressing...", "As&k the X Server Who Holds Them"};
  auto with = [](Lines lines, const Lines& more, std::size_t at) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return lines;
  };
  const Lines chordCommands = {"Select Single-key &Modifiers\tCtrl+1",
                               "Select &2-key Modifier Chords\tCtrl+2",
                               "Select &3-key Modifier Chords\tCtrl+3",
                               "-",
                               "Select &All Modifier Keys",
                               "&Clear All Selections"};
  const Lines groupCommands = {"Select &All Key Groups", "&Clear All Selections"};
  const std::vector<std::pair<std::string, Lines>> mainMenu = {
      {"&File", {"Test Active Hotkeys\tF9", "-", "Exit"}},
      {"&Result list", with({"Show A&ll Hotkeys (radio, marked)", "Show &Only Active Hotkeys\tF5 (radio)",
                             "Show Only &Inactive Hotkeys (radio)", "-", "&Copy Selected Results\tCtrl+C",
                             "&Save Results to File...\tCtrl+S", "-", "Select &All\tCtrl+A", "-"},
                            identify, 9)},
      {"&Modifier keys", chordCommands},
      {"&Key groups", groupCommands},
      {"&View", {"Show &Gridlines\tCtrl+G (check)"}},
      {"Help", {"&About Quorvel\tF1"}},
  };
  const std::vector<TMenuItem>& bar = MenuItems(MainMenu);
  ASSERT_EQ(bar.size(), mainMenu.size());
  for (std::size_t i = 0; i < bar.size(); ++i) {
    EXPECT_EQ(bar[i].Kind, TMenuItem::SubMenu);
    EXPECT_EQ(bar[i].Caption, mainMenu[i].first);
    EXPECT_EQ(render(bar[i].Items), mainMenu[i].second) << mainMenu[i].first;
  }
  EXPECT_EQ(render(MenuItems(mnuModKeys)), chordCommands);
  EXPECT_EQ(render(MenuItems(mnuKeyGroups)), groupCommands);
  EXPECT_EQ(render(MenuItems(mnuHotkeys)),
            with({"&Who Holds This Hotkey?", "-", "&Copy Selected Results\tCtrl+C", "&Save Results to File...\tCtrl+S",
                  "Co&mpare with Saved Results...", "-", "Select &All\tCtrl+A", "-",
                  "Show A&ll Hotkeys (radio, marked)", "Show &Only Active Hotkeys\tF5 (radio)",
                  "Show Only &Inactive Hotkeys (radio)", "-", "Show &Gridlines\tCtrl+G (check)"},
                 identify, 1));
  // The test command carries its picture in the File menu only.
  EXPECT_EQ(bar[0].Items[0].ImageOverride, siTest);
  EXPECT_EQ(Form->Action(aHotkeyListCopy).ImageIndex, siCopy);
  EXPECT_EQ(Form->Action(aHotkeyListSave).ImageIndex, siSave);
}

// ---------------------------------------------------------------- sorting

TEST_F(FormMainTest, HeaderClicksSortAsTextThenDescending) {
  Start();
  Tick({mcNone}, {kgAlpha, kgFunc});
  Form->Execute(aTestHotkeys);
  View.Selected = {0, 30};  // "A" and "F5"

  Form->HeaderClicked(clKeyCode);
  EXPECT_EQ(View.SortColumn, clKeyCode);
  EXPECT_EQ(View.SortDirection, TSortDirection::Ascending);
  // Text order: "112" (F1) before "65" (A).
  EXPECT_EQ(View.Column(0, clKeyCode), "112");
  auto position = [&](const std::string& code) {
    for (std::size_t i = 0; i < View.Rows.size(); ++i) {
      if (View.Rows[i][clKeyCode] == code) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_LT(position("112"), position("65"));
  EXPECT_EQ(View.Selected, (std::vector<int>{position("116"), position("65")})) << "selection moves with its rows";

  Form->HeaderClicked(clKeyCode);
  EXPECT_EQ(View.SortDirection, TSortDirection::Descending);
  EXPECT_EQ(View.Column(0, clKeyCode), "90");
  EXPECT_GT(position("112"), position("65"));

  Form->HeaderClicked(clKeyCode);
  EXPECT_EQ(View.SortDirection, TSortDirection::Ascending);
  Form->HeaderClicked(clKey);
  EXPECT_EQ(View.SortColumn, clKey);
  EXPECT_EQ(View.SortDirection, TSortDirection::Ascending) << "a new column starts ascending";

  // The next fill restores key-list order and removes the marker; the column
  // sorted before starts ascending again.
  Form->Execute(aHotkeyListShowAll);
  EXPECT_EQ(View.SortColumn, -1);
  EXPECT_EQ(View.Column(0, clKey), "A");
  Form->HeaderClicked(clKey);
  EXPECT_EQ(View.SortDirection, TSortDirection::Ascending) << "a refill forgets the sorted column";
}

TEST_F(FormMainTest, SortingIgnoresCaseAndPutsEmptyCellsLast) {
  Start();
  // The navigation keys: Print Screen and Scroll Lock have no name here.
  Tick({mcNone}, {kgNav});
  Form->Execute(aTestHotkeys);
  std::vector<std::string> names;
  Form->HeaderClicked(clKey);
  for (const TResultRow& row : View.Rows) names.push_back(row[clKey]);
  ASSERT_EQ(names.size(), 19u);
  EXPECT_EQ(names[17], "");
  EXPECT_EQ(names[18], "");
  EXPECT_NE(names[16], "");
  EXPECT_EQ(names[0], "caps lock") << "before \"Del\" without regard to case";
  for (std::size_t i = 1; i < 17; ++i) {
    EXPECT_LE(platform::CompareTextIgnoreCase(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];
  }
  Form->HeaderClicked(clKey);
  EXPECT_EQ(View.Column(0, clKey), "") << "descending reverses the order";
}

// ------------------------------------------------------------ who holds it

TEST_F(FormMainTest, WhoHoldsAHotkeyFollowsItsRow) {
  qv::fakes::TFakeProcessTable processes({"bash", "xbindkeys"});
  Start();
  auto source = std::make_unique<qv::fakes::TFixedOwnerSource>(
      TOwnerReading{{qv::fakes::DeclaredBinding(mcAltCtrl, 'T', "xterm", "xbindkeys"),
                     qv::fakes::DeclaredBinding(mcAltCtrl, 'E', "thunar", "sxhkd")},
                    {}});
  qv::fakes::TFixedOwnerSource* declared = source.get();
  TOwnerSources sources;
  sources.push_back(std::move(source));
  Form->SetOwnerSources(std::move(sources));
  EXPECT_FALSE(View.Actions[aHotkeyListWhoHolds].Enabled) << "no rows yet";
  EXPECT_EQ(Form->OwnerText(0), "");

  Tick({mcAltCtrl}, {kgAlpha});
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(declared->Reads, 1) << "each run reads the declarations anew";
  EXPECT_TRUE(View.Actions[aHotkeyListWhoHolds].Enabled);
  const std::string heldT =
      "Alt+Ctrl+T: held by another program; likely xterm (xbindkeys, /home/u/.xbindkeysrc line 3)";
  EXPECT_EQ(Form->OwnerText(19), heldT);
  EXPECT_EQ(Form->OwnerText(4),
            "Alt+Ctrl+E: free; declared for thunar (sxhkd, /home/u/.sxhkdrc line 3), but sxhkd is not running");
  EXPECT_EQ(Form->OwnerText(0), "Alt+Ctrl+A: free");
  EXPECT_EQ(Form->OwnerText(-1), "");
  EXPECT_EQ(Form->OwnerText(26), "");

  // Sorted Z to A, T is the seventh row, and its owner goes with it.
  Form->HeaderClicked(clKey);
  Form->HeaderClicked(clKey);
  ASSERT_EQ(View.Column(6, clKey), "T");
  EXPECT_EQ(Form->OwnerText(6), heldT);

  Form->Execute(aHotkeyListWhoHolds);
  ASSERT_EQ(View.Evidence.size(), 1u);
  EXPECT_EQ(View.Evidence[0], "Select a row of the results list first.\r\n");
  View.Selected = {6, 2};
  Form->Execute(aHotkeyListWhoHolds);
  ASSERT_EQ(View.Evidence.size(), 2u);
  EXPECT_EQ(View.EvidenceTitle, "Who Holds This Hotkey?");
  EXPECT_EQ(View.Evidence[1], Form->OwnerEvidence(6));
  EXPECT_EQ(View.Evidence[1].rfind("Alt+Ctrl+T is held by another program.\r\n", 0), 0u) << View.Evidence[1];
  EXPECT_NE(View.Evidence[1].find("  file: /home/u/.xbindkeysrc line 3\r\n  xbindkeys is running\r\n"),
            std::string::npos)
      << View.Evidence[1];

  // Copy and save keep the six cells of the results text.
  View.Selected = {6};
  Form->Execute(aHotkeyListCopy);
  EXPECT_EQ(*View.Clipboard, "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\r\n");

  // The popup menu of the results list offers the command first.
  ASSERT_FALSE(MenuItems(mnuHotkeys).empty());
  EXPECT_EQ(MenuItems(mnuHotkeys).front().Kind, TMenuItem::Action);
  EXPECT_EQ(MenuItems(mnuHotkeys).front().ActionId, aHotkeyListWhoHolds);

  Form->Execute(aTestHotkeys);
  EXPECT_EQ(declared->Reads, 2);
}

// Exact owners: named by the system itself, from a press seen received or the
// X server's list, they win over the likely owners from declarations.
class FormMainIdentifyTest : public FormMainTest {
 protected:
  void SetUp() override {
    Start();
    TOwnerSources sources;
    sources.push_back(std::make_unique<qv::fakes::TFixedOwnerSource>(
        TOwnerReading{{qv::fakes::DeclaredBinding(mcAltCtrl, 'T', "xterm", "xbindkeys")}, {}}));
    Form->SetOwnerSources(std::move(sources));
    Tick({mcAltCtrl}, {kgAlpha});
    Form->Execute(aTestHotkeys);
    ASSERT_EQ(View.Column(19, clKey), "T");
  }

  static platform::TObservedPress Received(platform::THotkey hotkey, long pid, std::string path) {
    return {hotkey, true, {pid, "", std::move(path), platform::nbReceived, ""}};
  }
  static platform::TObservedPress Free(platform::THotkey hotkey) { return {hotkey, false, {}}; }

  qv::fakes::TFakeProcessTable Processes{{"bash", "xbindkeys"}};
};

TEST_F(FormMainIdentifyTest, EachPressNamesItsReceiverInTheDialogAndInTheRows) {
  const std::string likely =
      "Alt+Ctrl+T: held by another program; likely xterm (xbindkeys, /home/u/.xbindkeysrc line 3)";
  EXPECT_EQ(Form->OwnerText(19), likely);
  EXPECT_TRUE(View.Actions[aHotkeyListIdentify].Enabled);
  Form->Execute(aHotkeyListIdentify);
  ASSERT_TRUE(View.IdentifyOpen);
  ASSERT_EQ(Probe.ObserveRequests.size(), 1u);
  EXPECT_TRUE(Probe.ObserveRequests[0].KeepHolderFromActing) << "keeping the holder from acting is the default";
  EXPECT_EQ(Probe.LiveObservers, 1);
  const TIdentifyDialogRequest& request = View.IdentifyRequests.back();
  EXPECT_EQ(request.Title, "Identify by Pressing");
  EXPECT_FALSE(request.OffersKeepFromActing) << "this system cannot keep the holder from acting";
  EXPECT_NE(request.Explanation.find("while this window is open"), std::string::npos) << request.Explanation;
  EXPECT_NE(request.Explanation.find("still acts on the press"), std::string::npos) << request.Explanation;
  EXPECT_EQ(View.IdentifyStatus, "Waiting for a press...");
  EXPECT_FALSE(View.Actions[aHotkeyListAskServer].Enabled) << "asking the server presses a key the watch would see";

  Form->Identification().Tick();
  EXPECT_TRUE(View.IdentifyRows.empty()) << "no press yet";

  // Two presses in one tick: the held one names its receiver, the free one
  // takes back what an earlier press said of it.
  View.Page = TPage::tabAbout;
  const int focused = View.FocusCount;
  Probe.Presses = {Free(HotkeyOf(mcAltCtrl, 'Y')), Received(HotkeyOf(mcAltCtrl, 'T'), 4711, "/usr/bin/xbindkeys")};
  Form->Identification().Tick();
  EXPECT_EQ(View.Page, TPage::tabMain) << "the results page shows the row";
  EXPECT_EQ(View.FocusCount, focused) << "the keyboard stays with the dialog";
  ASSERT_EQ(View.IdentifyRows.size(), 2u);
  EXPECT_EQ(View.IdentifyRows[0],
            (TIdentifyRow{"Alt+Ctrl+T", "xbindkeys", "4711", "/usr/bin/xbindkeys", "seen receiving it"}));
  EXPECT_EQ(View.IdentifyRows[1],
            (TIdentifyRow{"Alt+Ctrl+Y", "", "", "", "not held (delivered to the focused window)"}));
  EXPECT_EQ(View.CurrentRow, 19) << "the row of the last press is the current one";
  EXPECT_GE(View.OwnersChangedCount, 2);
  const std::string exact = "Alt+Ctrl+T: held by xbindkeys (pid 4711, /usr/bin/xbindkeys); seen receiving it";
  EXPECT_EQ(Form->OwnerText(19), exact);
  const std::string evidence = Form->OwnerEvidence(19);
  EXPECT_EQ(evidence.rfind("Alt+Ctrl+T is held by xbindkeys (pid 4711, /usr/bin/xbindkeys); seen receiving it.\r\n", 0),
            0u)
      << evidence;
  EXPECT_NE(evidence.find("  file: /home/u/.xbindkeysrc line 3\r\n"), std::string::npos) << "the declaration stays";

  // Sorted another way, the exact owner goes with its row.
  Form->HeaderClicked(clKey);
  Form->HeaderClicked(clKey);
  ASSERT_EQ(View.Column(6, clKey), "T");
  EXPECT_EQ(Form->OwnerText(6), exact);

  // A press delivered to the focused window: the combination is free now.
  Probe.Presses = {Free(HotkeyOf(mcAltCtrl, 'T'))};
  Form->Identification().Tick();
  EXPECT_EQ(Form->OwnerText(6), likely);
  ASSERT_EQ(View.IdentifyRows.size(), 2u) << "the combination's row is updated, not added again";
  EXPECT_EQ(View.IdentifyRows[0],
            (TIdentifyRow{"Alt+Ctrl+T", "", "", "", "not held (delivered to the focused window)"}));

  // Closing the dialog ends the watch; nothing observes any more.
  Form->Identification().Closed();
  EXPECT_EQ(Probe.LiveObservers, 0);
  EXPECT_FALSE(Form->Identifying());
  EXPECT_TRUE(View.Actions[aHotkeyListAskServer].Enabled);
  Probe.Presses = {Received(HotkeyOf(mcAltCtrl, 'T'), 4711, "/usr/bin/xbindkeys")};
  Form->Identification().Tick();
  EXPECT_EQ(View.IdentifyRows.size(), 2u) << "nothing is seen after the dialog closed";
}

TEST_F(FormMainIdentifyTest, WhereNothingCanBeObservedTheUserIsToldAndNoDialogOpens) {
  Probe.Unavailable = "the X server has no RECORD extension";
  Form->Execute(aHotkeyListIdentify);
  EXPECT_FALSE(View.IdentifyOpen);
  EXPECT_FALSE(Form->Identifying());
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], "Cannot identify by pressing: the X server has no RECORD extension");
}

TEST_F(FormMainIdentifyTest, TheServersListNamesTheHeldRowsAndANoteLeavesTheLikelyOwners) {
  EXPECT_TRUE(View.Actions[aHotkeyListAskServer].Enabled);
  const platform::TNamedHolder xbindkeys{4711, "xbindkeys -n", "/usr/bin/xbindkeys", platform::nbServer, ""};
  Probe.Named = {{HotkeyOf(mcAltCtrl, 'T'), xbindkeys}};

  // The server cannot be asked: said in one line, nothing guessed.
  Probe.NameNote = "cannot find where the X server writes its messages";
  Form->Execute(aHotkeyListAskServer);
  ASSERT_EQ(View.Evidence.size(), 1u);
  EXPECT_EQ(View.Evidence[0], "The X server named no holder: cannot find where the X server writes its messages.\r\n");
  EXPECT_EQ(Form->OwnerText(19),
            "Alt+Ctrl+T: held by another program; likely xterm (xbindkeys, /home/u/.xbindkeysrc line 3)");

  Probe.NameNote.clear();
  Form->Execute(aHotkeyListAskServer);
  EXPECT_EQ(Probe.NameRequests, 2);
  EXPECT_EQ(Form->OwnerText(19), "Alt+Ctrl+T: held by xbindkeys (pid 4711, xbindkeys -n); named by the X server");
  EXPECT_EQ(View.ChangeStatus, "The X server named the holders of 1 of 1 held combinations");
  EXPECT_GE(View.OwnersChangedCount, 1);

  // Asked again, the server names nobody for it: its earlier answer goes.
  const std::string likely =
      "Alt+Ctrl+T: held by another program; likely xterm (xbindkeys, /home/u/.xbindkeysrc line 3)";
  Probe.Named.clear();
  Form->Execute(aHotkeyListAskServer);
  EXPECT_EQ(Form->OwnerText(19), likely);
  EXPECT_EQ(View.ChangeStatus, "The X server named the holders of 0 of 1 held combinations");
  // A holder seen receiving a press is not the server's to take back.
  Form->Execute(aHotkeyListIdentify);
  Probe.Presses = {Received(HotkeyOf(mcAltCtrl, 'T'), 815, "/usr/bin/sxhkd")};
  Form->Identification().Tick();
  Form->Identification().Closed();
  const std::string received = "Alt+Ctrl+T: held by sxhkd (pid 815, /usr/bin/sxhkd); seen receiving it";
  EXPECT_EQ(Form->OwnerText(19), received);
  Form->Execute(aHotkeyListAskServer);
  EXPECT_EQ(Probe.NameRequests, 4);
  EXPECT_EQ(Form->OwnerText(19), received);

  // A later run that finds it free drops the exact owner with the hold.
  Probe.Held.clear();
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(Form->OwnerText(19),
            "Alt+Ctrl+T: free; declared for xterm (xbindkeys, /home/u/.xbindkeysrc line 3), but "
            "xbindkeys runs and did not get it");
  Form->Execute(aHotkeyListAskServer);
  ASSERT_EQ(View.Evidence.size(), 2u);
  EXPECT_EQ(View.Evidence[1], "No combination of the last test is held.\r\n");
}

TEST(FormMainMenus, IdentifyFollowsWhoHoldsInThePopupAndAskingTheServerIsForX11Only) {
  const std::vector<TMenuItem>& popup = MenuItems(mnuHotkeys);
  ASSERT_GE(popup.size(), 3u);
  EXPECT_EQ(popup[0].ActionId, aHotkeyListWhoHolds);
  EXPECT_EQ(popup[1].ActionId, aHotkeyListIdentify);
  EXPECT_EQ(popup[2].ActionId, aHotkeyListAskServer);
  EXPECT_EQ(DefaultActions()[aHotkeyListAskServer].Hidden, TargetIsWindows);
  EXPECT_FALSE(DefaultActions()[aHotkeyListIdentify].Hidden);
}

// ------------------------------------------------------------ copy and save

TEST_F(FormMainTest, CopyPutsTheSelectedRowsWithoutHeader) {
  Start();
  Tick({mcNone}, {kgNumPad});
  Form->Execute(aTestHotkeys);

  Form->Execute(aHotkeyListCopy);
  EXPECT_EQ(View.Clipboard, "") << "nothing selected: an empty text";

  View.Selected = {2, 0};
  Form->Execute(aHotkeyListCopy);
  EXPECT_EQ(*View.Clipboard,
            "(no modifier)\tNum 0\tNo\t96\tNumeric keypad\t0\r\n(no modifier)\tNum 2\tNo\t98\tNumeric keypad\t0\r\n");

  // Select all, then copy: every shown row, in display order after sorting.
  Form->HeaderClicked(clKeyCode);
  Form->HeaderClicked(clKeyCode);
  Form->Execute(aHotkeyListSelectAll);
  Form->Execute(aHotkeyListCopy);
  std::string expected;
  for (const TResultRow& row : View.Rows) expected += JoinResultCells({row.begin(), row.end()}) + "\r\n";
  EXPECT_EQ(*View.Clipboard, expected);
  EXPECT_EQ(View.Column(0, clKeyCode), "99") << "descending text order";
}

TEST_F(FormMainTest, CopyLeavesOutRowsTheFilterHides) {
  Start();
  Tick({mcAltCtrl, mcWin}, {kgAlpha, kgFunc});
  Form->Execute(aTestHotkeys);
  Form->Execute(aHotkeyListShowOnlyActive);
  Form->Execute(aHotkeyListSelectAll);
  Form->Execute(aHotkeyListCopy);
  EXPECT_EQ(*View.Clipboard, "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\r\nWin\tF12\tYes\t123\tFunction key\t1\r\n");
}

TEST_F(FormMainTest, SaveFollowsTheNameAndSelectionRules) {
  Start();
  Tick({mcNone}, {kgNum});
  Form->Execute(aTestHotkeys);
  const std::string docs = NormalizeFolderPath(Temp.Text("Documents"));
  const std::string header = "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count\r\n";
  auto line = [](int digit) {
    return "(no modifier)\t" + std::to_string(digit) + "\tNo\t" + std::to_string(48 + digit) + "\tNumber\t0\r\n";
  };
  std::string all = header;
  for (int d = 0; d <= 9; ++d) all += line(d);

  struct Case {
    std::string typed;
    std::string written;
    std::vector<int> selected;
    std::string contents;
  };
  const Case cases[] = {
      {docs + "results", "results.txt", {}, all},
      {docs + "results.tab", "results.tab", {}, all},
      {"  \"" + docs + "quoted name\"  ", "quoted name.txt", {}, all},
      {docs + "bare.", "bare.", {}, all},
      {docs + "one.txt", "one.txt", {3}, all},  // one selected row: every row
      {docs + "two.txt", "two.txt", {7, 2}, header + line(2) + line(7)},
  };
  for (const Case& c : cases) {
    View.Selected = c.selected;
    View.SaveAnswer = c.typed;
    Form->Execute(aHotkeyListSave);
    EXPECT_TRUE(View.Errors.empty()) << c.typed << ": " << (View.Errors.empty() ? "" : View.Errors.back());
    EXPECT_EQ(ReadBytes(Temp / "Documents" / c.written), c.contents) << c.typed;
    EXPECT_EQ(Form->SaveFileName(), c.typed) << "the dialog keeps the name it returned";
  }
  const TSaveDialogRequest& first = View.SaveRequests.front();
  EXPECT_EQ(first.Title, "Save hotkey listing");
  EXPECT_EQ(first.InitialDir, docs);
  EXPECT_EQ(first.FileName, docs + "quorvel.txt");
  EXPECT_EQ(first.Filters, (std::vector<std::pair<std::string, std::string>>{
                               {"Tab-delimited text files (*.txt; *.tab)", "*.txt;*.tab"}, {"All files", "*.*"}}));
  EXPECT_EQ(View.SaveRequests.back().FileName, cases[4].typed) << "a later save offers the previous name";
  EXPECT_TRUE(View.ReplaceQuestions.empty());
}

TEST_F(FormMainTest, SaveAsksBeforeReplacingAFileItNamedItself) {
  Start();
  Form->Execute(aTestHotkeys);
  const fs::path target = Temp / "Documents" / "results.txt";
  WriteBytes(target, "keep me");
  View.SaveAnswer = Temp.Text("Documents") + (TargetIsWindows ? "\\" : "/") + "results";

  View.ReplaceAnswer = false;
  Form->Execute(aHotkeyListSave);
  ASSERT_EQ(View.ReplaceQuestions.size(), 1u);
  EXPECT_EQ(View.ReplaceQuestions[0], PathText(target));
  EXPECT_EQ(ReadBytes(target), "keep me");

  View.ReplaceAnswer = true;
  Form->Execute(aHotkeyListSave);
  EXPECT_EQ(ReadBytes(target).rfind("Modifiers\t", 0), 0u);

  // Cancelling writes nothing and keeps the offered name.
  const std::string before = Form->SaveFileName();
  View.SaveAnswer.reset();
  fs::remove(target);
  Form->Execute(aHotkeyListSave);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Form->SaveFileName(), before);
}

// The saved file is in the ANSI code page, as Windows programs read a text
// file without a byte-order mark; a POSIX system's code page is UTF-8 itself.
TEST_F(FormMainTest, SaveWritesKeyNamesInTheAnsiCodePage) {
  if (TargetIsWindows && platform::AnsiToUtf8("\xDA") != "\xC3\x9A") {
    GTEST_SKIP() << "written for a code page with U acute at DA (1252, Wine's default, and its kin)";
  }
  // Caps Lock as a Spanish keyboard names it.
  Layout.Names[0x14] = "BLOQ MAY\xC3\x9AS";
  Start();
  Tick({mcNone}, {kgNav});
  Form->Execute(aTestHotkeys);
  View.SaveAnswer = Temp.Text("Documents") + (TargetIsWindows ? "\\" : "/") + "accent.txt";
  Form->Execute(aHotkeyListSave);
  const std::string name = TargetIsWindows ? "BLOQ MAY\xDAS" : "BLOQ MAY\xC3\x9AS";
  const std::string saved = ReadBytes(Temp / "Documents" / "accent.txt");
  EXPECT_NE(saved.find("\r\n(no modifier)\t" + name + "\tNo\t20\tNavigation and control\t0\r\n"), std::string::npos)
      << saved;
}

TEST_F(FormMainTest, AFailedSaveIsReportedAndLeavesTheListAlone) {
  Start();
  Form->Execute(aTestHotkeys);
  const auto rows = View.Rows;
  const std::string missing = Temp.Text("gone") + (TargetIsWindows ? "\\" : "/") + "results.txt";
  View.SaveAnswer = missing;
  Form->Execute(aHotkeyListSave);
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_NE(View.Errors[0].find("Cannot create file \"" + missing + "\"."), std::string::npos) << View.Errors[0];
  EXPECT_GT(View.Errors[0].size(), ("Cannot create file \"" + missing + "\". ").size()) << "with the system's reason";
  EXPECT_EQ(View.Rows, rows);
  EXPECT_EQ(Form->SaveFileName(), missing);
}

// ------------------------------------------------------ what changed

TEST_F(FormMainTest, TheStatusBarSaysWhatChangedSinceThePreviousRun) {
  Start();
  Tick({mcAltCtrl, mcWin}, {kgAlpha, kgFunc});
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "") << "the first run has nothing to compare with";
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "No change since the previous run");

  // Another program takes Alt+Ctrl+K, Win+E and Win+F1 and lets Win+F12 go.
  Probe.Held = {HotkeyOf(mcAltCtrl, 'T'), HotkeyOf(mcAltCtrl, 'K'), HotkeyOf(mcWin, 'E'), HotkeyOf(mcWin, 0x70)};
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "3 newly held, 1 freed since the previous run");
  // Another view of the same run says the same.
  Form->Execute(aHotkeyListShowOnlyActive);
  EXPECT_EQ(View.Rows.size(), 4u);
  EXPECT_EQ(View.ChangeStatus, "3 newly held, 1 freed since the previous run");
  Form->Execute(aHotkeyListShowAll);

  // Other chords and groups: 74 combinations are no longer tested, 10 are new.
  Probe.Held = {HotkeyOf(mcAltCtrl, 'T')};
  Tick({mcAltCtrl}, {kgAlpha, kgNum});
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "1 freed, 74 no longer tested, 10 newly tested since the previous run");

  // A run that fails is nothing to compare the next one with.
  RunFailing(*Form, Session);
  ASSERT_EQ(View.Errors.size(), 1u);
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "");
  Form->Execute(aTestHotkeys);
  EXPECT_EQ(View.ChangeStatus, "No change since the previous run");
}

TEST_F(FormMainTest, CompareWithSavedResultsShowsTheRowsOfTheRunThatDiffer) {
  Start();
  const std::string docs = NormalizeFolderPath(Temp.Text("Documents"));
  Tick({mcAltCtrl, mcWin}, {kgAlpha, kgFunc});
  EXPECT_FALSE(View.Actions[aHotkeyListCompare].Enabled) << "nothing to compare before a run";
  Form->Execute(aHotkeyListCompare);
  EXPECT_TRUE(View.OpenRequests.empty());

  Form->Execute(aTestHotkeys);
  EXPECT_TRUE(View.Actions[aHotkeyListCompare].Enabled);
  View.SaveAnswer = docs + "before.txt";
  Form->Execute(aHotkeyListSave);
  // Another program takes Alt+Ctrl+K and Win+E and lets Win+F12 go.
  Probe.Held = {HotkeyOf(mcAltCtrl, 'T'), HotkeyOf(mcAltCtrl, 'K'), HotkeyOf(mcWin, 'E')};
  Form->Execute(aTestHotkeys);
  const auto totals = View.Totals;
  Form->HeaderClicked(clKey);

  View.OpenAnswer = docs + "before.txt";
  Form->Execute(aHotkeyListCompare);
  ASSERT_TRUE(View.Errors.empty()) << View.Errors.front();
  ASSERT_EQ(View.OpenRequests.size(), 1u);
  const TFileDialogRequest& request = View.OpenRequests.front();
  EXPECT_EQ(request.Title, "Compare with saved results");
  EXPECT_EQ(request.InitialDir, docs);
  EXPECT_EQ(request.FileName, docs + "before.txt") << "the file saved last is offered";
  ASSERT_EQ(request.Filters.size(), 2u);
  EXPECT_EQ(request.Filters[0].second, "*.txt;*.tab");

  // The run's rows that differ, in key-list order, with their six cells.
  const std::vector<TResultRow> changed = {{"Win", "E", "Yes", "69", "Alphabetical", "1"},
                                           {"Alt+Ctrl", "K", "Yes", "75", "Alphabetical", "2"},
                                           {"Win", "F12", "No", "123", "Function key", "1"}};
  EXPECT_EQ(View.Rows, changed);
  EXPECT_EQ(Form->ResultRows(), changed);
  EXPECT_EQ(View.ChangeStatus, "Compared with before.txt: 2 newly held, 1 freed");
  EXPECT_EQ(View.Totals, totals) << "the totals still count the whole run";
  EXPECT_EQ(View.SortColumn, -1);
  EXPECT_EQ(View.BusyDepth, 0);

  // Copy and save keep the results text's six columns.
  Form->Execute(aHotkeyListSelectAll);
  Form->Execute(aHotkeyListCopy);
  const std::string lines =
      "Win\tE\tYes\t69\tAlphabetical\t1\r\n"
      "Alt+Ctrl\tK\tYes\t75\tAlphabetical\t2\r\n"
      "Win\tF12\tNo\t123\tFunction key\t1\r\n";
  EXPECT_EQ(*View.Clipboard, lines);
  View.Selected.clear();
  View.SaveAnswer = docs + "changed.txt";
  Form->Execute(aHotkeyListSave);
  EXPECT_EQ(ReadBytes(Temp / "Documents" / "changed.txt"), ResultsHeaderLine() + "\r\n" + lines);

  // A file of other chords and groups: what only one side has.
  WriteBytes(Temp / "Documents" / "other.txt",
             ResultsHeaderLine() + "\nCtrl\tA\tNo\t65\tAlphabetical\t1\nWin\tE\tYes\t69\tAlphabetical\t1\n");
  View.OpenAnswer = docs + "other.txt";
  Form->Execute(aHotkeyListCompare);
  EXPECT_EQ(View.Rows.size(), 99u) << "every row of the run but Win+E";
  EXPECT_EQ(View.ChangeStatus, "Compared with other.txt: 1 only in the file, 99 only in this run");
  EXPECT_EQ(View.OpenRequests.back().FileName, docs + "before.txt") << "the file compared last is offered";

  // The same results: nothing differs, and comparing stays possible.
  View.SaveAnswer = docs + "now.txt";
  Form->Execute(aHotkeyListShowAll);
  Form->Execute(aHotkeyListSave);
  View.OpenAnswer = docs + "now.txt";
  Form->Execute(aHotkeyListCompare);
  EXPECT_TRUE(View.Rows.empty());
  EXPECT_EQ(View.ChangeStatus, "Compared with now.txt: no change");
  EXPECT_FALSE(View.Actions[aHotkeyListCopy].Enabled);
  EXPECT_TRUE(View.Actions[aHotkeyListCompare].Enabled);

  // A show command shows the whole run again, and what changed since the previous one.
  Form->Execute(aHotkeyListShowAll);
  EXPECT_EQ(View.Rows.size(), 100u);
  EXPECT_EQ(View.ChangeStatus, "2 newly held, 1 freed since the previous run");

  // The popup menu of the results list offers the command after the save command.
  const std::vector<TMenuItem>& popup = MenuItems(mnuHotkeys);
  const auto save = std::find_if(popup.begin(), popup.end(), [](const TMenuItem& item) {
    return item.Kind == TMenuItem::Action && item.ActionId == aHotkeyListSave;
  });
  ASSERT_TRUE(save != popup.end() && save + 1 != popup.end());
  EXPECT_EQ((save + 1)->ActionId, aHotkeyListCompare);
  EXPECT_EQ(StripAccelerator(Form->Action(aHotkeyListCompare).Caption), "Compare with Saved Results...");
}

TEST_F(FormMainTest, ACompareThatIsCancelledOrCannotReadItsFileLeavesTheListAlone) {
  Start();
  Tick({mcWin}, {kgAlpha});
  Form->Execute(aTestHotkeys);
  Form->Execute(aTestHotkeys);
  const auto rows = View.Rows;
  const std::string status = View.ChangeStatus;
  ASSERT_EQ(status, "No change since the previous run");

  View.OpenAnswer.reset();
  Form->Execute(aHotkeyListCompare);
  EXPECT_EQ(View.OpenRequests.size(), 1u);
  EXPECT_TRUE(View.Errors.empty());

  WriteBytes(Temp / "Documents" / "damaged.txt",
             ResultsHeaderLine() + "\r\nWin\tA\tNo\t65\tAlphabetical\t1\r\nWin\tB\tPerhaps\t66\tAlphabetical\t1\r\n");
  const std::string damaged = NormalizeFolderPath(Temp.Text("Documents")) + "damaged.txt";
  const std::string missing = NormalizeFolderPath(Temp.Text("Documents")) + "missing.txt";
  View.OpenAnswer = damaged;
  Form->Execute(aHotkeyListCompare);
  View.OpenAnswer = missing;
  Form->Execute(aHotkeyListCompare);
  ASSERT_EQ(View.Errors.size(), 2u);
  EXPECT_NE(View.Errors[0].find("\"" + damaged + "\""), std::string::npos) << View.Errors[0];
  EXPECT_NE(View.Errors[0].find("line 3"), std::string::npos) << View.Errors[0];
  EXPECT_NE(View.Errors[1].find("Cannot read file \"" + missing + "\""), std::string::npos) << View.Errors[1];
  EXPECT_EQ(View.Rows, rows);
  EXPECT_EQ(View.ChangeStatus, status);
  EXPECT_EQ(View.BusyDepth, 0);
  EXPECT_EQ(View.OpenRequests.back().FileName, damaged) << "the dialog offers the name it returned";
}

TEST(SaveNames, ExtensionIsADotAfterTheLastSeparator) {
  const std::pair<const char*, bool> table[] = {
      {"results", false},           {"results.txt", true},    {"results.", true},
      {"my.folder/results", false}, {"archive.tar.gz", true},
  };
  for (const auto& [name, expected] : table) EXPECT_EQ(HasFileExtension(name), expected) << name;
  if (TargetIsWindows) {
    EXPECT_FALSE(HasFileExtension("C:\\my.folder\\results"));
    EXPECT_FALSE(HasFileExtension("C:results"));
  }
}

// ----------------------------------------------------- selection commands

TEST_F(FormMainTest, SelectionCommandsTickChordsAndGroups) {
  Start();
  Tick({}, {kgNum});
  Form->Execute(aTestHotkeys);
  const auto rows = View.Rows;
  const auto totals = View.Totals;

  Form->Execute(aNodKeysSelectChords1);
  EXPECT_EQ(Form->ModChords(), (TModChords{mcAlt, mcCtrl, mcShift, mcWin}));
  Form->Execute(aNodKeysSelectChords2);
  EXPECT_EQ(View.TickedChordCount(), 10);
  Form->Execute(aNodKeysSelectChords3);
  EXPECT_EQ(View.TickedChordCount(), 14);
  EXPECT_FALSE(View.ChordTicks[mcNone]);
  EXPECT_FALSE(View.ChordTicks[mcAltCtrlShiftWin]);

  Form->SetModChords({mcNone});
  Form->Execute(aNodKeysSelectChords3);
  EXPECT_EQ(Form->ModChords(), (TModChords{mcNone, mcAltCtrlShift, mcAltCtrlWin, mcAltShiftWin, mcCtrlShiftWin}));

  Form->Execute(aModKeysSelectAll);
  EXPECT_EQ(View.TickedChordCount(), 16);
  Form->Execute(aModKeysSelectNone);
  EXPECT_EQ(View.TickedChordCount(), 0);
  EXPECT_EQ(Form->KeyGroups(), TKeyGroups{kgNum}) << "the chord commands leave the groups alone";

  Form->SetModChords({mcAlt});
  Form->Execute(aNormalKeysSelectAll);
  EXPECT_EQ(Form->KeyGroups(), AllGroups());
  Form->Execute(aNormalKeysSelectNone);
  EXPECT_EQ(Form->KeyGroups(), TKeyGroups{});
  EXPECT_EQ(Form->ModChords(), TModChords{mcAlt}) << "the group commands leave the chords alone";

  EXPECT_EQ(View.Rows, rows) << "no selection command touches the results";
  EXPECT_EQ(View.Totals, totals);
}

// ------------------------------------------------ options and window state

TEST_F(FormMainTest, ChoicesSurviveARestart) {
  Start();
  Tick({mcNone, mcAltCtrlShiftWin}, {});
  Form->SetShowActiveFilter(afShowOnlyInactive);
  Form->SetShowGridlines(true);
  View.WindowPlacement = {{40, 30, 1000, 700}, true};
  Close();
  EXPECT_NE(ReadBytes(ConfigFile()).find(std::string("KeyGroups=") + LineBreak), std::string::npos)
      << "an empty set is written empty";

  Start();
  EXPECT_EQ(Form->ModChords(), (TModChords{mcNone, mcAltCtrlShiftWin}));
  EXPECT_EQ(Form->KeyGroups(), TKeyGroups{});
  EXPECT_EQ(Form->ShowActiveFilter(), afShowOnlyInactive);
  EXPECT_TRUE(Form->ShowGridlines());
  EXPECT_EQ(View.Gridlines, true) << "the view settings are applied at start";
  EXPECT_EQ(View.Actions[aHotkeyListShowAll].ShortCut, (TActionShortCut{0, VK_F5_CODE}));
  EXPECT_EQ(View.Bold[TTotalField::stResultInactive], true);
  EXPECT_EQ(Form->StoredPlacement(), (TWindowPlacement{{40, 30, 1000, 700}, true}));
  EXPECT_EQ(Form->FormStateFileName(), PathText(FormStateFile()));
}

// At log-off the process may be ended right after the session's end, with no close.
TEST_F(FormMainTest, TheSessionsEndSavesWhatClosingSaves) {
  Start();
  Tick({mcAlt, mcCtrlShift}, {kgNav});
  Form->SetShowActiveFilter(afShowOnlyActive);
  Form->SetShowGridlines(true);
  View.WindowPlacement = {{40, 30, 1000, 700}, true};
  Form->FormEndSession();

  Start();
  EXPECT_EQ(Form->ModChords(), (TModChords{mcAlt, mcCtrlShift}));
  EXPECT_EQ(Form->KeyGroups(), TKeyGroups{kgNav});
  EXPECT_EQ(Form->ShowActiveFilter(), afShowOnlyActive);
  EXPECT_TRUE(Form->ShowGridlines());
  EXPECT_EQ(Form->StoredPlacement(), (TWindowPlacement{{40, 30, 1000, 700}, true}));
}

TEST_F(FormMainTest, AfterTheSessionsEndACloseWritesOnlyWhatChanged) {
  Start();
  Tick({mcWin}, {kgFunc});
  Form->FormEndSession();
  ASSERT_NE(ReadBytes(ConfigFile()).find(std::string("ModChords=mcWin") + LineBreak), std::string::npos);
  // Anything written from here on replaces these.
  WriteBytes(ConfigFile(), "written at the session's end");
  WriteBytes(FormStateFile(), "written at the session's end");
  Form->FormEndSession();
  Close();
  EXPECT_EQ(ReadBytes(ConfigFile()), "written at the session's end");
  EXPECT_EQ(ReadBytes(FormStateFile()), "written at the session's end");

  // A session manager's save that did not end the session: what the user
  // changes afterwards is saved by the close.
  fs::remove(ConfigFile());
  Start();
  Form->FormEndSession();
  Tick({mcWin, mcAlt}, {kgFunc});
  Close();
  EXPECT_NE(ReadBytes(ConfigFile()).find(std::string("ModChords=mcAlt,mcWin") + LineBreak), std::string::npos)
      << ReadBytes(ConfigFile());
}

TEST_F(FormMainTest, ABadValueKeepsWhatWasReadBeforeIt) {
  fs::create_directories(Temp / "config");
  WriteBytes(ConfigFile(),
             "[configuration]\r\nkeygroups=[KGFUNC, kgnav]\r\nModChords=mcAlt,mcHyper\r\n"
             "ShowActiveFilter=afShowOnlyActive\r\n");
  Start();
  EXPECT_EQ(Form->KeyGroups(), (TKeyGroups{kgFunc, kgNav}));
  EXPECT_EQ(Form->ModChords(), (TModChords{mcWin, mcAltCtrl, mcAltWin, mcCtrlShift, mcCtrlWin, mcShiftWin}));
  EXPECT_EQ(Form->ShowActiveFilter(), afShowAll);
  EXPECT_TRUE(View.Errors.empty()) << "nothing is reported";
}

TEST_F(FormMainTest, WithWritingSwitchedOffOnlyTheWindowStateIsWritten) {
  Start();
  Close();  // creates the folder and both files
  const std::string config = ReadBytes(ConfigFile());
  Start({"/portable", "/nwc"});
  Tick({mcAlt}, {kgFunc});
  View.WindowPlacement = {{11, 22, 800, 600}, false};
  Close();
  EXPECT_EQ(ReadBytes(ConfigFile()), config);
  EXPECT_NE(ReadBytes(FormStateFile()).find("Left=11"), std::string::npos);
}

// A placement that cannot be saved is reported, once; where its folder does
// not exist (writing switched off before it was ever made) nothing is created
// and nothing is said.
TEST_F(FormMainTest, AWindowStateThatCannotBeSavedIsReportedOnce) {
  Start({"/portable", "/nwc"});
  ASSERT_FALSE(fs::exists(Temp / "config"));
  Close();
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_FALSE(fs::exists(Temp / "config"));

  fs::create_directories(FormStateFile());  // a folder where the file belongs
  // At the session's end a message box would hold up the log-off: nothing is said.
  Start();
  Form->FormEndSession();
  EXPECT_TRUE(View.Errors.empty());
  Start();
  ASSERT_TRUE(Form->FormCloseQuery());
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0].rfind("The window's size and place were not saved: ", 0), 0u) << View.Errors[0];
  EXPECT_TRUE(fs::is_directory(FormStateFile()));
}

TEST_F(FormMainTest, AnUnreadableWindowStateGivesTheDefaultSize) {
  fs::create_directories(Temp / "config");
  const std::string table[] = {
      "",
      "[FormState]\r\nLeft=10\r\nTop=10\r\nWidth=abc\r\nHeight=500\r\n",
      "[FormState]\r\nLeft=10\r\nTop=10\r\nWidth=0\r\nHeight=500\r\n",
      "[FormState]\r\nTop=10\r\nWidth=600\r\nHeight=500\r\n",
      "[FormState]\r\nLeft=10\r\nTop=10\r\nWidth=99999999\r\nHeight=500\r\n",
      "\xff\xfe\x00garbage",
  };
  for (const std::string& text : table) {
    WriteBytes(FormStateFile(), text);
    Start();
    EXPECT_EQ(Form->StoredPlacement(), std::nullopt) << text;
  }
#ifndef _WIN32
  // A named pipe in its place neither hangs the start nor is replaced at the close.
  fs::remove(FormStateFile());
  ASSERT_EQ(mkfifo(PathText(FormStateFile()).c_str(), 0600), 0);
  Start();
  EXPECT_EQ(Form->StoredPlacement(), std::nullopt);
  Close();
  EXPECT_EQ(fs::status(FormStateFile()).type(), fs::file_type::fifo);
#endif
}

TEST(FitPlacement, PullsBoundsOntoTheNearestMonitor) {
  const std::vector<TRect> monitors = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    TRect saved, expected;
  };
  const Case table[] = {
      {{100, 100, 900, 600}, {100, 100, 900, 600}},     // on screen: unchanged
      {{2000, 50, 900, 600}, {2000, 50, 900, 600}},     // on the second monitor
      {{5000, 5000, 900, 600}, {2300, 424, 900, 600}},  // far off to the lower right: second monitor's corner
      {{-3000, 200, 900, 600}, {0, 200, 900, 600}},     // off to the left
      {{1800, 100, 900, 600}, {1920, 100, 900, 600}},   // mostly on the second monitor
      {{1400, 100, 900, 600}, {1020, 100, 900, 600}},   // mostly on the first
      {{0, 0, 4000, 3000}, {0, 0, 1920, 1040}},         // larger than any monitor
  };
  for (const Case& c : table) {
    EXPECT_EQ(FitPlacement({c.saved, false}, monitors).Bounds, c.expected)
        << c.saved.Left << "," << c.saved.Top << " " << c.saved.Width << "x" << c.saved.Height;
  }
  EXPECT_TRUE(FitPlacement({{1, 2, 3, 4}, true}, monitors).Maximized);
  EXPECT_EQ(FitPlacement({{-9000, 1, 3, 4}, false}, {}).Bounds, (TRect{-9000, 1, 3, 4})) << "no monitors known";
}

// ------------------------------------------------------------------ About

TEST_F(FormMainTest, AboutIsBuiltOnceOnFirstUse) {
  Start();
  EXPECT_FALSE(MasterDataModuleExists());
  Form->Execute(aAbout);
  ASSERT_TRUE(MasterDataModuleExists());
  const TMasterDataModule* first = &GetMasterDataModule();
  const std::string instruction = first->jsDlgAbout().Instruction;
  Form->Execute(aAbout);
  EXPECT_EQ(&GetMasterDataModule(), first);
  EXPECT_EQ(GetMasterDataModule().jsDlgAbout().Instruction, instruction);
  EXPECT_EQ(View.AboutCount, 2);
  FreeMasterDataModule();
  EXPECT_FALSE(MasterDataModuleExists());
}

TEST_F(FormMainTest, AboutTextsFollowTheVersionAndReleaseKind) {
  Start();
  const TFileVersionInfo& v = AppConfig->VersionInfo();
  const std::string version = std::to_string(v.MajorVersion()) + "." + std::to_string(v.MinorVersion()) + "." +
                              std::to_string(v.Release()) + " build " + std::to_string(v.Build());

  const TMasterDataModule stable(rtStable);
  const TAboutDialog& s = stable.jsDlgAbout();
  EXPECT_EQ(s.Instruction, "Mirelday Quorvel " + version + " ") << "the blank before the empty suffix stays";
  EXPECT_EQ(s.HeaderStart, (TRgb{0, 128, 192}));
  EXPECT_EQ(s.HeaderEnd, (TRgb{0, 86, 128}));
  EXPECT_EQ(s.HeaderText, " ");
  EXPECT_EQ(s.Title, "About Mirelday Quorvel");
  ASSERT_EQ(s.ExpandedLines.size(), 1u);
  EXPECT_EQ(s.ExpandedLines[0], std::string("E-mail <b>") + ContactEmail + "</b> with suggestions or problems.");
  EXPECT_EQ(s.InstructionColor, (TRgb{0, 51, 153}));
  EXPECT_EQ(s.HeaderTextColor, (TRgb{239, 239, 239}));
  EXPECT_EQ(s.ExpandText, "More information");
  EXPECT_EQ(s.CollapseText, "Less information");
  EXPECT_EQ(s.HelpLinkText, "Visit program page");
  EXPECT_EQ(s.HelpLinkTarget, ProgramWebPage);
  ASSERT_EQ(s.Content.size(), 4u);
  EXPECT_EQ(s.Content[0], "Detect and display globally registered hotkeys.");
  // The systems line describes the program it is part of.
  EXPECT_EQ(s.Content[1], TargetIsWindows ? "For <b>32-bit</b> versions of Windows only!"
                                          : "For <b>Linux</b> desktops with X11; Wayland desktops in part.");
  EXPECT_EQ(s.Content[2], "");

  for (TReleaseType kind : {rtBeta, rtPreview}) {
    const TMasterDataModule module(kind);
    EXPECT_EQ(module.jsDlgAbout().Instruction, "Mirelday Quorvel " + version + " (" + ReleaseTypeName(kind) + ")");
    EXPECT_EQ(module.jsDlgAbout().HeaderStart, (TRgb{236, 0, 0}));
    EXPECT_EQ(module.jsDlgAbout().HeaderEnd, (TRgb{159, 0, 0}));
  }
}

TEST_F(FormMainTest, TheAboutLinkOpensTheWebPage) {
  Start();
  bool handled = false;
  GetMasterDataModule().jsDlgAboutHelpLinkClick(handled);
  EXPECT_TRUE(handled);
  ASSERT_EQ(System.ShellRequests.size(), 1u);
  EXPECT_EQ(System.ShellRequests[0].FileName, ProgramWebPage);
  EXPECT_EQ(System.ShellRequests[0].Verb, "Open");
  EXPECT_EQ(System.ShellRequests[0].ShowCmd, 1);
  EXPECT_EQ(System.ShellRequests[0].Params, "");
}

TEST(BoldSpans, SplitsAtTheMarks) {
  using Spans = std::vector<TTextSpan>;
  EXPECT_EQ(BoldSpans("plain"), (Spans{{"plain", false}}));
  EXPECT_EQ(BoldSpans("For <b>32-bit</b> only"), (Spans{{"For ", false}, {"32-bit", true}, {" only", false}}));
  EXPECT_EQ(BoldSpans("<b>all</b>"), (Spans{{"all", true}}));
  EXPECT_EQ(BoldSpans("open <b>to the end"), (Spans{{"open ", false}, {"to the end", true}}));
  EXPECT_EQ(BoldSpans(""), Spans{});
}

TEST_F(FormMainTest, ExitAsksTheWindowToClose) {
  Start();
  Form->Execute(aExit);
  EXPECT_EQ(View.CloseCount, 1);
}

}  // namespace
}  // namespace qv::ui
