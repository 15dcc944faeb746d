// The command-line front end as a script sees it: a separate process, its
// output and its exit status. It runs against the null probe, told through the
// environment which combinations are held.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "VersionRecord.h"
#include "cli/CliApp.h"
#include "cli/CliCommand.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "fakes/FakePlatform.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qv {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

using testing::BuildExecutable;
using testing::RunProcess;
using testing::TEnvironment;
using testing::TProcessResult;

TProcessResult Cli(std::vector<std::string> args, const std::string& held = "Alt+Ctrl+T|Win+F12|Shift+Num 5") {
  args.insert(args.begin(), BuildExecutable("quorvel-cli"));
  // Whatever the user of this machine saved must not change the defaults here.
  static const testing::TTempFolder emptyHome;
  return RunProcess(args, TEnvironment{{"QUORVEL_NULL_PROBE", held.empty() ? " " : held},
                                       {"HOME", emptyHome.Text("home")},
                                       {"XDG_CONFIG_HOME", emptyHome.Text("config")}});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(Cli, TestWritesTheResultsTextInListOrder) {
  const TProcessResult r = Cli({"test", "--chords", "win,ctrl+alt", "--groups", "func,alpha"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 1u + 2 * 26 + 2 * 24);
  EXPECT_EQ(lines[0], "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count\r");
  // Group by group in group order, chord by chord in chord order.
  EXPECT_EQ(lines[1], "Win\tA\tNo\t65\tAlphabetical\t1\r");
  EXPECT_EQ(lines[27], "Alt+Ctrl\tA\tNo\t65\tAlphabetical\t2\r");
  EXPECT_EQ(lines[27 + 19], "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\r");
  EXPECT_EQ(lines[53], "Win\tF1\tNo\t112\tFunction key\t1\r");
  EXPECT_EQ(lines[53 + 11], "Win\tF12\tYes\t123\tFunction key\t1\r");
  // Every line, the last included, ends with CR LF.
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "\r\n");
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), std::count(r.Out.begin(), r.Out.end(), '\r'));
}

TEST(Cli, ShowFilterAndHeaderOption) {
  const TProcessResult active = Cli({"test", "--chords", "all", "--groups", "all", "--show", "active", "--no-header"});
  ASSERT_EQ(active.ExitCode, 0) << active.Err;
  EXPECT_EQ(active.Out,
            "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\r\n"
            "Win\tF12\tYes\t123\tFunction key\t1\r\n"
            "Shift\tNum 5\tYes\t101\tNumeric keypad\t1\r\n");
  const TProcessResult inactive = Cli({"test", "--chords", "none", "--groups", "kgFunc", "--show", "inactive"});
  EXPECT_EQ(Lines(inactive.Out).size(), 1u + 24);
  EXPECT_EQ(Lines(inactive.Out)[1], "(no modifier)\tF1\tNo\t112\tFunction key\t0\r");
}

TEST(Cli, JsonCarriesTheRowsAndTheThreeTotals) {
  const TProcessResult r = Cli(
      {"test", "--chords", "1,2,3,Alt+Ctrl+Shift+Win,none", "--groups", "all", "--format", "json", "--show", "active"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  EXPECT_EQ(doc["totals"]["tested"], 2000);
  EXPECT_EQ(doc["totals"]["active"], 3);
  EXPECT_EQ(doc["totals"]["inactive"], 1997);
  ASSERT_EQ(doc["rows"].size(), 3u);
  const nlohmann::json& row = doc["rows"][2];
  EXPECT_EQ(row["modifiers"], "Shift");
  EXPECT_EQ(row["key"], "Num 5");
  EXPECT_EQ(row["active"], true);
  EXPECT_EQ(row["keyCode"], 101);
  EXPECT_EQ(row["keyGroup"], "Numeric keypad");
  EXPECT_EQ(row["modCount"], 1);
}

TEST(Cli, DefaultChordsAndGroups) {
  const TProcessResult r = Cli({"test", "--format", "json"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Win, Alt+Ctrl, Alt+Win, Ctrl+Shift, Ctrl+Win, Shift+Win over letters, digits and punctuation.
  EXPECT_EQ(nlohmann::json::parse(r.Out)["totals"]["tested"], 6 * (26 + 10 + 12));
}

TEST(Cli, CheckExitStatusSaysWhetherAnythingIsHeld) {
  const TProcessResult free = Cli({"check", "Win+F11", "ctrl+shift+a"});
  EXPECT_EQ(free.ExitCode, 0) << free.Err;
  EXPECT_EQ(free.Out, "Win+F11: free\nCtrl+Shift+A: free\n");

  const TProcessResult held = Cli({"check", "alt+CTRL+t", "Shift+Num 5", "F5"});
  EXPECT_EQ(held.ExitCode, 1) << held.Err;
  EXPECT_EQ(held.Out,
            "Alt+Ctrl+T: held by another program; not declared by a known program\n"
            "Shift+Num 5: held by another program; not declared by a known program\n"
            "F5: free\n");

  const nlohmann::json doc = nlohmann::json::parse(Cli({"check", "Win+F12", "Win+F11", "--format", "json"}).Out);
  EXPECT_EQ(doc["totals"]["active"], 1);
  EXPECT_EQ(doc["rows"][0]["active"], true);
  EXPECT_EQ(doc["rows"][1]["active"], false);
}

// "Num +" holds a "+" of its own, so not every "+" stands before the key.
TEST(Cli, CheckTakesKeyNamesThatContainAPlus) {
  // Windows names the key itself; Wine on an X display calls it KP_Add.
  if (Cli({"groups"}).Out.find(" Num + ") == std::string::npos) GTEST_SKIP() << "no key is named \"Num +\" here";
  const TProcessResult r = Cli({"check", "Ctrl+Num +", "Num +", "shift + ctrl + num +"}, "Ctrl+Num +|Num +");
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  // Each line may go on with what the owner index knows of the combination.
  const std::vector<std::string> lines = SplitLines(r.Out);
  ASSERT_EQ(lines.size(), 3u) << r.Out;
  EXPECT_EQ(lines[0].rfind("Ctrl+Num +: held by another program", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Num +: held by another program", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("Ctrl+Shift+Num +: free", 0), 0u) << lines[2];
}

// Sources without lines (a desktop's settings, KDE's service) and without
// files (the shell's own list) give neither, in JSON as null, in words not at
// all; wherever an owner is written out.
TEST(CliJson, AnOwnerWithoutALineOrFileHasNone) {
  struct TCase {
    const char* Source;
    std::string File;
    int Line;
    std::string Description;  // as the text names it
  };
  const TCase cases[] = {
      {"GNOME settings", "org.gnome.desktop.wm.keybindings close", 0,
       "Close (GNOME settings, org.gnome.desktop.wm.keybindings close)"},
      {"KDE shortcut service", "", 0, "Close (KDE shortcut service)"},
      {"i3", "/home/u/.config/i3/config", 2, "Close (i3, /home/u/.config/i3/config line 2)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Source);
    TOwnerBinding owner;
    owner.Chord = mcAlt;
    owner.KeyCode = 0x73;
    owner.Source = c.Source;
    owner.Program = "Close";
    owner.Holder = "kwin_x11";
    owner.File = c.File;
    owner.Line = c.Line;
    EXPECT_EQ(OwnerDescription(owner), c.Description);
    const cli::Json listed = cli::OwnerJson(owner);
    const cli::Json who = cli::UnnamedHolderJson("Alt+F4", {&owner});
    ASSERT_EQ(who["likely"].size(), 1u);
    for (const cli::Json& json : {listed, who["likely"][0]}) {
      EXPECT_EQ(json["file"], c.File.empty() ? cli::Json() : cli::Json(c.File)) << json.dump();
      EXPECT_EQ(json["line"], c.Line > 0 ? cli::Json(c.Line) : cli::Json()) << json.dump();
    }
  }
}

#ifndef _WIN32
// A home folder with the configuration of two hotkey programs that do not run
// here (other tests run xbindkeys, sxhkd and Openbox now and then, and
// whether a program runs changes what is said).
class CliOwnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Temp / "config" / "i3");
    testing::WriteBytes(Temp / "config" / "i3" / "config",
                        "# keys\nbindsym Control+Mod1+t exec xterm\nbindsym button2 kill\n");
    testing::WriteBytes(Temp / "config" / "kglobalshortcutsrc",
                        "[thunar]\n_k_friendly_name=Thunar\none=Meta+E\\tMeta+F12,none,Open\nfoot=Alt+T,none,Foot\n");
  }

  TProcessResult Run(std::vector<std::string> args, const std::string& held = "Alt+Ctrl+T|Win+F12|Ctrl+Shift+A") {
    args.insert(args.begin(), BuildExecutable("quorvel-cli"));
    return RunProcess(args, TEnvironment{{"QUORVEL_NULL_PROBE", held},
                                         {"HOME", Temp.Text("")},
                                         {"XDG_CONFIG_HOME", Temp.Text("config")},
                                         testing::OnlyThisTestsProcesses()});
  }

  std::string I3Config() const { return Temp.Text("config") + "/i3/config"; }
  std::string KdeFile() const { return Temp.Text("config") + "/kglobalshortcutsrc"; }

  testing::TTempFolder Temp;
};

TEST_F(CliOwnersTest, OwnersListsEveryDeclarationAndWhatWasSkipped) {
  const TProcessResult text = Run({"owners"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, "Alt+Ctrl+T: xterm (i3, " + I3Config() +
                          " line 2); i3 is not running\n"
                          "Win+E: Thunar: Open (KDE, " +
                          KdeFile() +
                          " line 3); kglobalaccel is not running\n"
                          "Win+F12: Thunar: Open (KDE, " +
                          KdeFile() +
                          " line 3); kglobalaccel is not running\n"
                          "Alt+T: Thunar: Foot (KDE, " +
                          KdeFile() + " line 4); kglobalaccel is not running\n");
  EXPECT_EQ(text.Err, "quorvel-cli: note: " + I3Config() + ":3: button2: a mouse button; skipped\n");

  const TProcessResult json = Run({"owners", "--format", "json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  ASSERT_EQ(doc["bindings"].size(), 4u);
  const nlohmann::json& first = doc["bindings"][0];
  EXPECT_EQ(first["combination"], "Alt+Ctrl+T");
  EXPECT_EQ(first["modifiers"], "Alt+Ctrl");
  EXPECT_EQ(first["keyCode"], 84);
  EXPECT_EQ(first["source"], "i3");
  EXPECT_EQ(first["program"], "xterm");
  EXPECT_EQ(first["holder"], "i3");
  EXPECT_EQ(first["file"], I3Config());
  EXPECT_EQ(first["line"], 2);
  EXPECT_EQ(first["running"], false);
  ASSERT_EQ(doc["notes"].size(), 1u);
}

TEST_F(CliOwnersTest, CheckNamesTheLikelyOwnerOrSaysThereIsNone) {
  const TProcessResult r = Run({"check", "ctrl+alt+t", "ctrl+shift+a", "win+e", "F5"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, "Alt+Ctrl+T: held by another program; not declared by a running program; declared for xterm (i3, " +
                       I3Config() +
                       " line 2), but i3 is not running\n"
                       "Ctrl+Shift+A: held by another program; not declared by a known program\n"
                       "Win+E: free; declared for Thunar: Open (KDE, " +
                       KdeFile() +
                       " line 3), but kglobalaccel is not running\n"
                       "F5: free\n");
}

TEST_F(CliOwnersTest, WhoListsTheHeldWithTheLikelyOwnerWhereTheSystemNamesNobody) {
  const TProcessResult text = Run({"who", "--list", "--chords", "all", "--groups", "all"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out,
            "Alt+Ctrl+T: held by another program; not declared by a running program; declared for xterm "
            "(i3, " +
                I3Config() +
                " line 2), but i3 is not running\n"
                "Ctrl+Shift+A: held by another program; not declared by a known program\n"
                "Win+F12: held by another program; not declared by a running program; declared for Thunar: "
                "Open (KDE, " +
                KdeFile() + " line 3), but kglobalaccel is not running\n");
  EXPECT_NE(text.Err.find("note: this system does not name the programs that hold hotkeys"), std::string::npos)
      << text.Err;

  const TProcessResult json = Run({"who", "--list", "--chords", "2", "--groups", "alpha", "--format", "json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  ASSERT_EQ(doc.size(), 2u) << json.Out;
  EXPECT_EQ(doc[0]["combination"], "Alt+Ctrl+T");
  EXPECT_EQ(doc[0]["held"], true);
  EXPECT_TRUE(doc[0]["pid"].is_null() && doc[0]["how"].is_null());
  ASSERT_EQ(doc[0]["likely"].size(), 1u);
  EXPECT_EQ(doc[0]["likely"][0]["holder"], "i3");
  EXPECT_EQ(doc[1]["combination"], "Ctrl+Shift+A");
  EXPECT_TRUE(doc[1]["likely"].empty());
}

TEST(Cli, WhoWithoutAWayToWatchPressesExitsThreeSayingWhy) {
  // --let-through is accepted everywhere; it changes nothing where no holder is kept from acting.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"who", "--timeout", "1"}, std::vector<std::string>{"who", "--let-through"}}) {
    const TProcessResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 3) << r.Err;
    EXPECT_EQ(r.Err, "quorvel-cli: this system cannot show which program receives a key press\n");
    EXPECT_EQ(r.Out, "");
  }
}

TEST_F(CliOwnersTest, TestCarriesOwnersInJsonAndInTheTextOnlyWhenAsked) {
  const TProcessResult plain = Run({"test", "--chords", "win,alt+ctrl", "--groups", "func,alpha"});
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  const std::vector<std::string> lines = Lines(plain.Out);
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;

  const TProcessResult owners = Run({"test", "--chords", "win,alt+ctrl", "--groups", "func,alpha", "--owners"});
  ASSERT_EQ(owners.ExitCode, 0) << owners.Err;
  const std::vector<std::string> ownerLines = Lines(owners.Out);
  ASSERT_EQ(ownerLines.size(), lines.size());
  EXPECT_EQ(ownerLines[0], "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count\tLikely owner\r");
  // The first six cells are the plain text's; the seventh says who.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(ownerLines[i].substr(0, lines[i].size() - 1), lines[i].substr(0, lines[i].size() - 1));
  }
  EXPECT_EQ(ownerLines[1], "Win\tA\tNo\t65\tAlphabetical\t1\t\r");
  EXPECT_EQ(ownerLines[5], "Win\tE\tNo\t69\tAlphabetical\t1\tdeclared for Thunar: Open (KDE, " + KdeFile() +
                               " line 3), but kglobalaccel is not running\r");
  EXPECT_EQ(ownerLines[53 + 11],
            "Win\tF12\tYes\t123\tFunction key\t1\tnot declared by a running program; "
            "declared for Thunar: Open (KDE, " +
                KdeFile() + " line 3), but kglobalaccel is not running\r");

  const TProcessResult json = Run({"test", "--chords", "win,alt+ctrl", "--groups", "func,alpha", "--format", "json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  int withOwners = 0;
  for (const nlohmann::json& row : doc["rows"]) {
    if (!row.contains("owners")) continue;
    ++withOwners;
    ASSERT_EQ(row["owners"].size(), 1u) << row.dump();
    const nlohmann::json& owner = row["owners"][0];
    for (const char* field : {"source", "program", "file", "line", "running"}) {
      EXPECT_TRUE(owner.contains(field)) << field;
    }
  }
  EXPECT_EQ(withOwners, 3) << "Alt+Ctrl+T, Win+E and Win+F12; Alt+T is no tested chord here";
  EXPECT_EQ(doc["rows"][26 + 19]["owners"][0]["program"], "xterm");
}
#else
TEST(CliOwners, TheShellsOwnShortcutsAreDeclared) {
  const TProcessResult r = Cli({"check", "Win+E", "Win+F12"}, "Win+E");
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 2u) << r.Out;
  EXPECT_EQ(lines[0].rfind("Win+E: held by another program; ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Open File Explorer (Windows shell)"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "Win+F12: free");
}
#endif

TEST(Cli, GroupsListsEveryGroupAndTheTotal) {
  const TProcessResult r = Cli({"groups"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2].substr(0, 32), "Function key                24  ");
  EXPECT_NE(lines[2].find("F1 F2 F3"), std::string::npos);
  EXPECT_EQ(lines[8], "TOTAL keys                 125");
}

TEST(Cli, VersionIsOneLineOnStandardOutputAndExitsZero) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"/portable", "--version"}}) {
    const TProcessResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(std::regex_match(r.Out, std::regex(R"(quorvel-cli \d+\.\d+\.\d+ \(build \d+\)\r?\n)"))) << r.Out;
    EXPECT_EQ(r.Err, "");
  }
  EXPECT_NE(Cli({"--help"}).Out.find("--version"), std::string::npos);
}

TEST(Cli, BadUsageNamesTheBadWordAndExitsTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"test", "--chords", "ctrl+hyper"}, "ctrl+hyper"},
      {{"test", "--chords", "alt+alt"}, "alt+alt"},
      {{"test", "--groups", "func,keypads"}, "keypads"},
      {{"test", "--show", "some"}, "some"},
      {{"test", "--format", "xml"}, "xml"},
      {{"test", "--colour"}, "--colour"},
      {{"check", "Ctrl+Nokey"}, "Ctrl+Nokey"},
      {{"check"}, "COMBINATION"},
      {{"probe"}, "probe"},
      {{"owners", "--format", "tsv"}, "tsv"},
      {{"who", "--list", "--format", "tsv"}, "tsv"},
      {{"who", "--count", "0"}, "--count"},
      {{"who", "--timeout", "soon"}, "soon"},
      {{}, "subcommand"},
  };
  for (const auto& [args, word] : cases) {
    const TProcessResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << word;
    EXPECT_NE(r.Err.find(word), std::string::npos) << "message does not name " << word << ": " << r.Err;
    EXPECT_TRUE(r.Out.empty()) << word;
  }
  const TProcessResult badEnvironment = Cli({"test"}, "Ctrl+Nokey");
  EXPECT_EQ(badEnvironment.ExitCode, 2);
  EXPECT_NE(badEnvironment.Err.find("Ctrl+Nokey"), std::string::npos);
}

// Saved results files, made by the command line itself as the window saves
// them, compared with each other and with a new run.
class CliCompareTest : public ::testing::Test {
 protected:
  // Saves what test prints for the chords and groups while the combinations are held.
  std::string Save(const std::string& name, const std::string& held, const std::string& chords = "win,alt+ctrl",
                   const std::string& groups = "alpha,func") {
    const TProcessResult r = Cli({"test", "--chords", chords, "--groups", groups}, held);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    testing::WriteBytes(Temp / name, r.Out);
    return File(name);
  }
  std::string File(const std::string& name) const { return Temp.Text(name); }

  testing::TTempFolder Temp;
};

constexpr const char* HeldBefore = "Alt+Ctrl+T|Win+F12";
constexpr const char* HeldAfter = "Alt+Ctrl+T|Alt+Ctrl+K|Win+E";
const std::string ChangedText =
    "newly held   Win+E\n"
    "newly held   Alt+Ctrl+K\n"
    "newly free   Win+F12\n";

TEST_F(CliCompareTest, DiffOfTwoSavedFilesAsTextTsvAndJson) {
  const std::string before = Save("before.txt", HeldBefore);
  const std::string after = Save("after.txt", HeldAfter);

  const TProcessResult text = Cli({"diff", before, after});
  EXPECT_EQ(text.ExitCode, 1) << text.Err;
  EXPECT_EQ(text.Out, ChangedText);
  EXPECT_TRUE(text.Err.empty()) << text.Err;

  const TProcessResult tsv = Cli({"diff", before, after, "--format", "tsv"});
  EXPECT_EQ(tsv.ExitCode, 1) << tsv.Err;
  EXPECT_EQ(tsv.Out,
            "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count\tChange\r\n"
            "Win\tE\tYes\t69\tAlphabetical\t1\tnewly held\r\n"
            "Alt+Ctrl\tK\tYes\t75\tAlphabetical\t2\tnewly held\r\n"
            "Win\tF12\tNo\t123\tFunction key\t1\tnewly free\r\n");
  const TProcessResult bare = Cli({"diff", before, after, "--format", "tsv", "--no-header"});
  EXPECT_EQ(bare.Out, tsv.Out.substr(tsv.Out.find('\n') + 1));

  const TProcessResult json = Cli({"diff", before, after, "--format", "json"});
  EXPECT_EQ(json.ExitCode, 1) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  ASSERT_EQ(doc["rows"].size(), 3u);
  const nlohmann::json& freed = doc["rows"][2];
  EXPECT_EQ(freed["change"], "newly free");
  EXPECT_EQ(freed["modifiers"], "Win");
  EXPECT_EQ(freed["key"], "F12");
  EXPECT_EQ(freed["active"], false);
  EXPECT_EQ(freed["keyCode"], 123);
  EXPECT_EQ(freed["keyGroup"], "Function key");
  EXPECT_EQ(freed["modCount"], 1);
  EXPECT_EQ(doc["rows"][0]["change"], "newly held");
  EXPECT_EQ(doc["counts"], (nlohmann::json{{"newlyHeld", 2}, {"newlyFree", 1}, {"onlyInOld", 0}, {"onlyInNew", 0}}));

  // Nothing changed: nothing printed, exit 0.
  const TProcessResult same = Cli({"diff", after, after});
  EXPECT_EQ(same.ExitCode, 0) << same.Err;
  EXPECT_EQ(same.Out, "");
  const nlohmann::json none = nlohmann::json::parse(Cli({"diff", after, after, "--format", "json"}).Out);
  EXPECT_TRUE(none["rows"].empty());
  EXPECT_EQ(none["counts"]["newlyHeld"], 0);
}

// The file as the window saves it (ANSI), as an editor or spreadsheet may
// leave it (UTF-8 with or without mark, LF, rows sorted another way): the
// same differences.
TEST_F(CliCompareTest, DiffReadsBothEncodingsBothLineEndsAndAnyRowOrder) {
  const std::string before = Save("before.txt", HeldBefore);
  Save("after.txt", HeldAfter);
  const std::string saved = testing::ReadBytes(Temp / "after.txt");
  // A key whose name is no ASCII: U with diaeresis, held only afterwards.
  const std::string umlautRow = "Win\t%\tNo\t186\tPunctuation\t1\r\n";
  auto withUmlaut = [&](std::string text, const std::string& name, bool held) {
    std::string row = umlautRow;
    row.replace(row.find('%'), 1, name);
    if (held) row.replace(row.find("No"), 2, "Yes");
    return text + row;
  };
  testing::WriteBytes(Temp / "before-ansi.txt", withUmlaut(testing::ReadBytes(before), "\xDC", false));
  auto lf = [](std::string text) {
    std::string result;
    for (char c : text) {
      if (c != '\r') result += c;
    }
    return result;
  };
  auto reversed = [](const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    std::string result = lines.front() + "\n";
    for (auto line = lines.rbegin(); line + 1 != lines.rend(); ++line) result += *line + "\n";
    return result;
  };
  const std::string umlautUtf8 = "\xC3\x9C";
  const std::pair<const char*, std::string> variants[] = {
      {"UTF-8, CR LF", withUmlaut(saved, umlautUtf8, true)},
      {"UTF-8, LF", lf(withUmlaut(saved, umlautUtf8, true))},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + withUmlaut(saved, umlautUtf8, true)},
      {"UTF-8, LF, rows reversed", reversed(lf(withUmlaut(saved, umlautUtf8, true)))},
      {"UTF-8 with mark, CR LF, rows reversed", "\xEF\xBB\xBF" + reversed(withUmlaut(saved, umlautUtf8, true))},
  };
  const std::string expected =
      "newly held   Win+E\nnewly held   Alt+Ctrl+K\nnewly free   Win+F12\nnewly held   Win+" + umlautUtf8 + "\n";
  for (const auto& [name, bytes] : variants) {
    testing::WriteBytes(Temp / "variant.txt", bytes);
    const TProcessResult r = Cli({"diff", File("before-ansi.txt"), File("variant.txt")});
    EXPECT_EQ(r.ExitCode, 1) << name << ": " << r.Err;
    EXPECT_EQ(r.Out, expected) << name;
  }
  // The other way round, the ANSI file's row names the key.
  testing::WriteBytes(Temp / "variant.txt", variants[1].second);
  const TProcessResult back = Cli({"diff", File("variant.txt"), File("before-ansi.txt")});
  EXPECT_EQ(back.ExitCode, 1) << back.Err;
  EXPECT_NE(back.Out.find("newly free   Win+" + platform::AnsiToUtf8("\xDC") + "\n"), std::string::npos) << back.Out;
}

TEST_F(CliCompareTest, DiffOfFilesOfOtherChordsAndGroups) {
  const std::string before = Save("before.txt", HeldBefore, "win", "func,num");
  const std::string after = Save("after.txt", HeldAfter, "win,alt+ctrl", "alpha,func");
  const TProcessResult json = Cli({"diff", before, after, "--format", "json"});
  EXPECT_EQ(json.ExitCode, 1) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  // Win+F1 to Win+F24 are in both; Win+F12 was held. Win and Alt+Ctrl with
  // letters, and Alt+Ctrl with function keys are new; Win with digits is gone.
  EXPECT_EQ(doc["counts"], (nlohmann::json{{"newlyHeld", 0}, {"newlyFree", 1}, {"onlyInOld", 10}, {"onlyInNew", 76}}));
  ASSERT_EQ(doc["rows"].size(), 87u);
  EXPECT_EQ(doc["rows"][0]["change"], "only in new");
  EXPECT_EQ(doc["rows"][0]["key"], "A");
  EXPECT_EQ(doc["rows"][26 + 10]["change"], "only in new");
  EXPECT_EQ(doc["rows"][26 + 10]["active"], true) << "Alt+Ctrl+K, held in the newer file";
  EXPECT_EQ(doc["rows"].back()["change"], "only in old");
  EXPECT_EQ(doc["rows"].back()["key"], "9");

  const std::vector<std::string> lines = SplitLines(Cli({"diff", before, after}).Out);
  ASSERT_EQ(lines.size(), 87u);
  EXPECT_EQ(lines[0], "only in new  Win+A");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "newly free   Win+F12"), lines.end());
  EXPECT_EQ(lines.back(), "only in old  Win+9");
}

TEST_F(CliCompareTest, TestCompareProbesAndPrintsOnlyWhatDiffers) {
  const std::string before = Save("before.txt", HeldBefore);
  const TProcessResult text =
      Cli({"test", "--chords", "alt+ctrl,win", "--groups", "func,alpha", "--compare", before}, HeldAfter);
  EXPECT_EQ(text.ExitCode, 1) << text.Err;
  EXPECT_EQ(text.Out, ChangedText);

  // The file with LF line ends, in ANSI with a row of a group this run does not test.
  std::string ansi;
  for (char c : testing::ReadBytes(before) + "Win\t\xDC\tNo\t186\tPunctuation\t1\r\n") {
    if (c != '\r') ansi += c;
  }
  testing::WriteBytes(Temp / "before-ansi-lf.txt", ansi);
  const TProcessResult fromAnsi =
      Cli({"test", "--chords", "alt+ctrl,win", "--groups", "func,alpha", "--compare", File("before-ansi-lf.txt")},
          HeldAfter);
  EXPECT_EQ(fromAnsi.ExitCode, 1) << fromAnsi.Err;
  EXPECT_EQ(fromAnsi.Out, ChangedText + "only in old  Win+" + platform::AnsiToUtf8("\xDC") + "\n");

  const TProcessResult tsv =
      Cli({"test", "--chords", "alt+ctrl,win", "--groups", "func,alpha", "--compare", before, "--format", "tsv"},
          HeldAfter);
  EXPECT_EQ(tsv.ExitCode, 1) << tsv.Err;
  EXPECT_EQ(SplitLines(tsv.Out).size(), 4u);
  EXPECT_EQ(SplitLines(tsv.Out)[3], "Win\tF12\tNo\t123\tFunction key\t1\tnewly free\r");

  // Unchanged: exit 0 and nothing printed.
  const TProcessResult same =
      Cli({"test", "--chords", "win,alt+ctrl", "--groups", "alpha,func", "--compare", before, "--format", "json"},
          HeldBefore);
  EXPECT_EQ(same.ExitCode, 0) << same.Err;
  EXPECT_TRUE(nlohmann::json::parse(same.Out)["rows"].empty());

  // Another choice of chords: what the file has alone, and what only this run tested.
  const TProcessResult other = Cli({"test", "--chords", "win", "--groups", "func", "--compare", before}, HeldBefore);
  EXPECT_EQ(other.ExitCode, 1) << other.Err;
  const std::vector<std::string> lines = SplitLines(other.Out);
  EXPECT_EQ(lines.size(), 26u + 26 + 24) << "Win and Alt+Ctrl with letters, Alt+Ctrl with function keys";
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("only in old  ", 0), 0u) << line;
}

TEST_F(CliCompareTest, AFileThatHoldsNoResultsExitsTwoNamingItsLine) {
  const std::string good = Save("good.txt", HeldBefore);
  std::string bytes = testing::ReadBytes(Temp / "good.txt");
  const std::size_t fifth = [&] {
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) pos = bytes.find('\n', pos) + 1;
    return pos;
  }();
  testing::WriteBytes(Temp / "damaged.txt",
                      bytes.substr(0, fifth) + "Win\tE\tPerhaps\t69\tAlphabetical\t1\r\n" + bytes.substr(fifth));
  const std::string damaged = File("damaged.txt");
  const std::string missing = File("missing.txt");
  struct TCase {
    std::vector<std::string> Args;
    std::string Names;
  };
  const TCase cases[] = {
      {{"diff", good, damaged}, "\"" + damaged + "\" holds no saved results: line 5 cannot be read"},
      {{"diff", damaged, good, "--format", "json"}, "line 5"},
      {{"test", "--compare", damaged}, "line 5"},
      {{"diff", good, missing}, "Cannot read file \"" + missing + "\""},
      {{"test", "--compare", missing, "--format", "tsv"}, missing},
      {{"diff", good}, "NEW"},
      {{"diff", good, good, "--format", "xml"}, "xml"},
      {{"test", "--compare", good, "--show", "active"}, "--show"},
      {{"test", "--compare", good, "--owners"}, "--owners"},
      {{"test", "--format", "text"}, "--compare"},
  };
  for (const TCase& c : cases) {
    const TProcessResult r = Cli(c.Args);
    EXPECT_EQ(r.ExitCode, 2) << c.Names << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Names), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

TEST(CliWatch, IntervalIsSecondsToTheMillisecond) {
  const std::pair<const char*, long long> good[] = {
      {"1", 1000},   {"0.5", 500},     {".25", 250},  {"2.", 2000},        {"0.001", 1},
      {"0.0005", 1}, {"1.2345", 1235}, {"007", 7000}, {"86400", 86400000}, {"86400.000", 86400000},
  };
  for (const auto& [text, milliseconds] : good) {
    EXPECT_EQ(cli::ParseSeconds(text, "--interval").count(), milliseconds) << text;
  }
  for (const char* text : {"0", "0.0", "0.0004", "-1", "+1", "", ".", "1.2.3", "1s", " 1", "1,5", "1e3", "nan", "inf",
                           "86400.001", "86401", "99999999999999999999"}) {
    try {
      cli::ParseSeconds(text, "--interval");
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const EUsageError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + std::string(text) + "\""), std::string::npos) << e.what();
    }
  }
}

TEST(CliWatch, BadIntervalOrNothingToWatchIsBadUsage) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"watch", "--interval=0"}, "\"0\""},
      {{"watch", "--interval", "soon"}, "\"soon\""},
      {{"watch", "--chords", "ctrl+hyper"}, "ctrl+hyper"},
  };
  for (const auto& [args, word] : cases) {
    const TProcessResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << word;
    EXPECT_NE(r.Err.find(word), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

// The null probe never changes its answers: a watch prints its first line and
// nothing more until Ctrl+C ends it, with status 0, even in the middle of a long wait.
TEST(CliWatch, FirstLineCountsTheHeldThenCtrlCEndsItCleanly) {
  static const testing::TTempFolder emptyHome;
  const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )";
  struct TCase {
    std::vector<std::string> Args;
    std::string FirstLine;  // a pattern
  };
  const TCase cases[] = {
      // The saved (here: default) chords and groups; a wait far longer than the test.
      {{"--interval", "3600"}, time + "watching 288 combinations every 3600 s: 1 held"},
      // Rounds one after the other, as fast as they go.
      {{"--chords", "all", "--groups", "all", "--interval", "0.01"},
       time + "watching 2000 combinations every 0.01 s: 3 held"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{BuildExecutable("quorvel-cli"), "watch"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    testing::TBackgroundProcess watch(args, TEnvironment{{"QUORVEL_NULL_PROBE", "Alt+Ctrl+T|Win+F12|Shift+Num 5"},
                                                         {"HOME", emptyHome.Text("home")},
                                                         {"XDG_CONFIG_HOME", emptyHome.Text("config")}});
    ASSERT_TRUE(watch.WaitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }))
        << watch.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(watch.Interrupt());
    EXPECT_EQ(watch.WaitForExit(), 0) << watch.Output();
    const std::vector<std::string> lines = Lines(watch.StandardOutput());
    ASSERT_EQ(lines.size(), 1u) << watch.Output();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.FirstLine))) << lines[0];
    EXPECT_EQ(watch.Output(), watch.StandardOutput()) << "nothing on standard error";
  }
}

// The command line copied into a folder of its own, so that master.config and
// portable folders beside it are the test's alone. On Linux the user's folders
// point into the same temporary folder.
class CliInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Temp / "app");
    CliPath = Temp.Text("app") + static_cast<char>(std::filesystem::path::preferred_separator) +
              (BuildExecutable("quorvel-cli").find(".exe") != std::string::npos ? "quorvel-cli.exe" : "quorvel-cli");
    std::filesystem::copy_file(BuildExecutable("quorvel-cli"), CliPath);
  }

  nlohmann::json Info(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {CliPath, "info", "--format", "json"});
    const TProcessResult r =
        RunProcess(args, TEnvironment{{"HOME", Temp.Text("home")}, {"XDG_CONFIG_HOME", Temp.Text("config-home")}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return nlohmann::json::parse(r.Out);
  }

  std::string AppFolder() const {
    return Temp.Text("app") + static_cast<char>(std::filesystem::path::preferred_separator);
  }

  testing::TTempFolder Temp;
  std::string CliPath;
};

TEST_F(CliInfoTest, NormalModeUsesTheWindowProgramsConfigurationAndCreatesNothing) {
  const nlohmann::json info = Info();
  EXPECT_EQ(info["runMode"], "normal");
  EXPECT_EQ(info["product"], "Mirelday Quorvel");
  EXPECT_EQ(info["version"], std::to_string(version::Major) + "." + std::to_string(version::Minor) + "." +
                                 std::to_string(version::Release));
  EXPECT_EQ(info["build"], version::Build);
#ifdef _WIN32
  const std::string tail = "\\Mirelday\\Quorvel\\config\\Quorvel-config.ini";
#else
  const std::string tail = "/Mirelday/quorvel/config/quorvel-config.ini";
  EXPECT_EQ(info["configFile"], Temp.Text("config-home") + tail);
  EXPECT_FALSE(std::filesystem::exists(Temp / "config-home")) << "the command line creates no folders";
#endif
  const std::string file = info["configFile"];
  EXPECT_TRUE(file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0) << file;
  EXPECT_EQ(info["configFileFound"], false);
  EXPECT_EQ(info["masterConfig"], AppFolder() + "master.config");
  EXPECT_EQ(info["masterConfigPresent"], false);
  EXPECT_EQ(info["readAllowed"], true);
  EXPECT_EQ(info["writeAllowed"], true);
}

TEST_F(CliInfoTest, PortableModeFromSwitchOrMasterConfig) {
  const std::string local = std::string("config") + static_cast<char>(std::filesystem::path::preferred_separator);
  const nlohmann::json bySwitch = Info({"/portable"});
  EXPECT_EQ(bySwitch["runMode"], "portable");
  EXPECT_EQ(bySwitch["runModeReason"], "the /portable switch");
  EXPECT_EQ(bySwitch["configFolder"], AppFolder() + local);
  EXPECT_EQ(bySwitch["configFile"], AppFolder() + local + (TargetIsWindows ? "Quorvel" : "quorvel") + "-config.ini");

  testing::WriteBytes(Temp / "app" / "master.config", "[MasterConfig]\r\nportable=1\r\n");
  const nlohmann::json byMaster = Info();
  EXPECT_EQ(byMaster["runMode"], "portable");
  EXPECT_EQ(byMaster["runModeReason"], "portable=1 in master.config");
  EXPECT_EQ(byMaster["masterConfigPresent"], true);

  std::filesystem::create_directories(Temp / "app" / "config");
  testing::WriteBytes(Temp / "app" / "config" / (TargetIsWindows ? "Quorvel-config.ini" : "quorvel-config.ini"),
                      "[configuration]\n");
  EXPECT_EQ(Info()["configFileFound"], true);
}

// A master.config that cannot be read counts for nothing, and the command says
// so instead of quietly running in another mode than the file asks for.
TEST_F(CliInfoTest, AMasterConfigThatCannotBeReadIsNamedAndIgnored) {
  const std::filesystem::path master = Temp / "app" / "master.config";
  std::string big = "[MasterConfig]\r\nportable=1\r\n";
  while (big.size() <= 5 * 1024 * 1024) big += ";" + std::string(98, 'x') + "\r\n";
  struct TCase {
    const char* Name;
    std::string Reason;
  };
  std::vector<TCase> cases = {{"larger than the limit", "it is larger than 4 MB, too large for a settings file"}};
#ifndef _WIN32
  cases.push_back({"a named pipe", "it is not a regular file (a pipe, socket or device)"});
#endif
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(master);
    if (c.Reason.find("pipe") != std::string::npos) {
#ifndef _WIN32
      ASSERT_EQ(mkfifo(master.c_str(), 0600), 0);
#endif
    } else {
      testing::WriteBytes(master, big);
    }
    const TProcessResult r =
        RunProcess({CliPath, "info", "--format", "json"},
                   TEnvironment{{"HOME", Temp.Text("home")}, {"XDG_CONFIG_HOME", Temp.Text("home")}}, 10000);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(nlohmann::json::parse(r.Out)["runMode"], "normal");
    std::string err = r.Err;
    err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
    EXPECT_EQ(err, "quorvel-cli: note: could not read master.config: Unable to read " + AppFolder() +
                       "master.config: " + c.Reason + "; none of its settings are used\n");
  }
}

// An error that is no error of the program's own is a fault of the program: it
// gets its own exit status and asks to be reported, instead of passing for a
// system that cannot be probed.
TEST(Cli, AnUnexpectedErrorIsAnInternalErrorWithItsOwnExitStatus) {
  struct TBrokenFileSystem : fakes::TFakeFileSystem {
    bool FileExists(const std::string&) override { throw std::logic_error("broken invariant"); }
  } files;
  fakes::TFileSystemGuard guard(&files);
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunCli({"quorvel-cli", "info"}, out, err), cli::ecInternal);
  EXPECT_EQ(err.str(), std::string("quorvel-cli: internal error: broken invariant; please report it to ") +
                           version::ContactEmail + "\n");
}

TEST_F(CliInfoTest, TestFollowsTheSavedChoicesWhereTheyCanBeRead) {
  const char* sep = TargetIsWindows ? "\\" : "/";
  const std::string configFile =
      AppFolder() + "config" + sep + (TargetIsWindows ? "Quorvel" : "quorvel") + "-config.ini";
  std::filesystem::create_directories(Temp / "app" / "config");
  auto rows = [&](const std::string& config, std::vector<std::string> extra = {}) {
    testing::WriteBytes(configFile, config);
    std::vector<std::string> args = {CliPath, "test", "/portable", "--format", "json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const TProcessResult r = RunProcess(args, TEnvironment{{"QUORVEL_NULL_PROBE", " "}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return nlohmann::json::parse(r.Out)["totals"]["tested"].get<int>();
  };
  EXPECT_EQ(rows("[configuration]\nModChords=mcNone\nKeyGroups=kgFunc\n"), 24);
  // Options given on the command line win over the saved ones.
  EXPECT_EQ(rows("[configuration]\nModChords=mcNone\nKeyGroups=kgFunc\n", {"--groups", "nav"}), 19);
  // A bad chord name: the groups before it are read, the chords fall back to the defaults.
  EXPECT_EQ(rows("[configuration]\nKeyGroups=kgNav\nModChords=mcNone,mcHyper\n"), 6 * 19);
  // Garbage, or reading switched off: the defaults.
  EXPECT_EQ(rows(std::string("\0\x01[configuration\n==\n", 20)), 6 * (26 + 10 + 12));
  EXPECT_EQ(rows("[configuration]\nModChords=mcNone\nKeyGroups=kgFunc\n", {"/nrc"}), 6 * (26 + 10 + 12));
}

TEST_F(CliInfoTest, NoReadAndNoWriteSwitchesAnywhereOnTheLine) {
  const nlohmann::json info = Info({"-NWC", "/nrc:yes"});
  EXPECT_EQ(info["readAllowed"], false);
  EXPECT_EQ(info["writeAllowed"], false);
  // The configuration's switches are accepted by every command.
  const TProcessResult r = RunProcess({CliPath, "/portable", "groups", "-nwc"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
}

#ifdef _WIN32
// The test setup gives Wine a CD-ROM drive Q: and a removable drive R:.
TEST(Win32CliDrives, ReadOnlyAndRemovableMediaChooseTheirRunModes) {
  struct TCase {
    const char* Drive;
    const char* RunMode;
    bool WriteAllowed;
  };
  const TCase cases[] = {{"Q:\\", "read-only medium", false}, {"R:\\", "portable", true}};
  for (const TCase& c : cases) {
    const std::string folder =
        std::string(c.Drive) + "qv-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    std::filesystem::create_directories(folder);
    const std::string cli = folder + "\\quorvel-cli.exe";
    std::filesystem::copy_file(BuildExecutable("quorvel-cli"), cli, std::filesystem::copy_options::overwrite_existing);
    // Not even master.config can allow writing to a CD-ROM.
    testing::WriteBytes(folder + "\\master.config", "[MasterConfig]\r\nnowriteconfig=0\r\n");
    const TProcessResult r = RunProcess({cli, "info", "--format", "json"});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_EQ(r.ExitCode, 0) << c.Drive << r.Err;
    const nlohmann::json info = nlohmann::json::parse(r.Out);
    EXPECT_EQ(info["runMode"], c.RunMode) << c.Drive;
    EXPECT_EQ(info["writeAllowed"], c.WriteAllowed) << c.Drive;
    EXPECT_EQ(info["configFolder"], folder + "\\config\\") << c.Drive;
  }
}
#endif

#ifndef _WIN32
TEST(CliPosix, NoDisplayIsOneClearLineAndExitThree) {
  for (const std::string display : {"", ":97"}) {
    const TProcessResult r = RunProcess({BuildExecutable("quorvel-cli"), "test"},
                                        TEnvironment{{"DISPLAY", display}, {"QUORVEL_NULL_PROBE", ""}});
    EXPECT_EQ(r.ExitCode, 3) << "DISPLAY=" << display << ": " << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_TRUE(r.Out.empty());
  }
}
#endif

}  // namespace
}  // namespace qv
