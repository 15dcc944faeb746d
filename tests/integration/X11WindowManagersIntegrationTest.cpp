// The window managers of GNOME on Xorg (mutter), Cinnamon (muffin) and MATE
// (marco), each started as a desktop session starts it: on a private display,
// with a session bus of the test's own and its settings' defaults. mutter and
// muffin take their bindings with XInput 2 passive grabs, marco with core
// ones. quorvel-cli must call held exactly what another client cannot grab,
// combination by combination over every chord and key group, and the X
// server must name the manager's process as the holder, and its desktop's
// settings must declare the bindings it holds.
// Beside them, a holder of the test's own takes XInput 2 grabs for each kind
// of device and with XIAnyModifier; the server names it the same way, and
// after Quorvel has probed and asked, its press still reaches it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/CheckPolling.h"
#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "common/X11HotkeyHolder.h"

namespace qv {
namespace {

struct TWindowManager {
  std::string Program;
  std::vector<std::string> Arguments;
  // Default bindings that the manager holds on the root window, as
  // quorvel-cli writes them and as it reads them on its command line.
  std::vector<std::pair<std::string, std::string>> Held;
  // Combinations it leaves free.
  std::vector<std::string> Free;
  // The source that declares its bindings, from its desktop's settings.
  std::string Settings;
};

// Read off each manager's default settings; the free ones are bound by none
// of the three.
const TWindowManager Managers[] = {
    {"mutter",
     {"--x11", "--replace", "--sm-disable"},
     {{"Alt+Ctrl+Left", "ctrl+alt+left"},
      {"Alt+Ctrl+Right", "ctrl+alt+right"},
      {"Alt+Tab", "alt+tab"},
      {"Win+Tab", "win+tab"},
      {"Win+PgUp", "win+pgup"},
      {"Win+Home", "win+home"},
      {"Alt+F2", "alt+f2"}},
     {"ctrl+alt+y", "win+f5", "ctrl+shift+1"},
     "GNOME settings"},
    {"muffin",
     {"--replace", "--sm-disable"},
     {{"Alt+Ctrl+Left", "ctrl+alt+left"},
      {"Alt+Tab", "alt+tab"},
      {"Win+D", "win+d"},
      {"Alt+F2", "alt+f2"},
      {"Alt+Ctrl+Shift+R", "ctrl+alt+shift+r"}},
     {"ctrl+alt+y", "win+f5", "ctrl+shift+1"},
     "Cinnamon settings"},
    {"marco",
     {"--replace", "--sm-disable"},
     {{"Alt+Ctrl+D", "ctrl+alt+d"},
      {"Alt+Ctrl+Left", "ctrl+alt+left"},
      {"Alt+Tab", "alt+tab"},
      {"Alt+F1", "alt+f1"},
      {"Alt+F2", "alt+f2"}},
     {"ctrl+alt+y", "win+f5", "ctrl+shift+1"},
     "MATE settings"},
};

// The probe's modifier flags of a row's modifiers ("Alt+Ctrl").
std::uint16_t FlagsOf(const std::string& modifiers) {
  std::uint16_t flags = 0;
  std::stringstream words(modifiers);
  for (std::string word; std::getline(words, word, '+');) {
    if (word == "Alt") flags |= testing::FlagAlt;
    if (word == "Ctrl") flags |= testing::FlagCtrl;
    if (word == "Shift") flags |= testing::FlagShift;
    if (word == "Win") flags |= testing::FlagWin;
  }
  return flags;
}

// A row's combination as `who` writes it: a key without modifiers alone.
std::string CombinationOf(const nlohmann::json& row) {
  const std::string modifiers = row["modifiers"];
  return (FlagsOf(modifiers) == 0 ? "" : modifiers + "+") + row["key"].get<std::string>();
}

class X11WindowManagers : public testing::TPrivateXServerTest {
 protected:
  // The server's messages, its list of grabs among them, go to a file.
  X11WindowManagers() { FServerStandardError = Home.Text("xvfb.log"); }

  void SetUp() override {
    TPrivateXServerTest::SetUp();
    std::filesystem::create_directories(Home / "config");
    std::filesystem::create_directories(Home / "run");
    std::filesystem::permissions(Home / "run", std::filesystem::perms::owner_all);
  }

  // A desktop session's surroundings: a bus of its own and the settings'
  // defaults, without the accessibility bus that GTK would start beside it.
  testing::TEnvironment Environment() const {
    testing::TEnvironment environment = testing::IsolatedSession(Display(), Home.Text(""));
    environment["DBUS_SESSION_BUS_ADDRESS"] = FBusAddress;
    environment["GSETTINGS_BACKEND"] = "memory";
    environment["XDG_RUNTIME_DIR"] = Home.Text("run");
    environment["NO_AT_BRIDGE"] = "1";
    return environment;
  }

  void StartSessionBus() {
    const std::string daemon = testing::FindOnPath("dbus-daemon");
    ASSERT_FALSE(daemon.empty()) << "dbus-daemon is not installed";
    FBus = std::make_unique<testing::TBackgroundProcess>(
        std::vector<std::string>{daemon, "--session", "--nofork", "--print-address=1"}, Environment());
    ASSERT_TRUE(FBus->WaitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }))
        << FBus->Output();
    const std::string out = FBus->StandardOutput();
    FBusAddress = out.substr(0, out.find('\n'));
  }

  testing::TProcessResult Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, Environment());
  }

  // `check` ends with 1 where it found a combination held.
  nlohmann::json CliJson(const std::vector<std::string>& args) const {
    const testing::TProcessResult run = Cli(args);
    EXPECT_TRUE(run.ExitCode == 0 || (args.front() == "check" && run.ExitCode == 1)) << run.Err;
    return nlohmann::json::parse(run.Out, nullptr, false);
  }

  // Waits until every combination is held, twice in a row: a manager grabs
  // its keys some time after it starts, and some let go of all of them and
  // grab them anew once more while they settle in.
  void WaitUntilHeld(const std::vector<std::string>& combinations) const {
    testing::WaitUntilCheckSays([this](const std::vector<std::string>& args) { return Cli(args).Out; }, combinations,
                                true, 2, std::chrono::milliseconds(300));
  }

  // The combinations of the rows that another client of the display keeps
  // the test from grabbing, with core and with XInput 2 grabs for all devices.
  std::set<std::string> RefusedToAnotherClient(const nlohmann::json& rows) const {
    std::map<std::string, std::string> combinationOfArgument;
    std::vector<std::string> arguments;
    for (const nlohmann::json& row : rows) {
      const std::string argument = testing::HolderArgOf(
          platform::THotkey{FlagsOf(row["modifiers"]), static_cast<std::uint16_t>(row["keyCode"].get<int>())});
      if (argument.empty()) continue;
      combinationOfArgument[argument] = CombinationOf(row);
      arguments.push_back(argument);
    }
    std::set<std::string> refused;
    for (const std::vector<std::string>& kind :
         {std::vector<std::string>{"--core"}, std::vector<std::string>{"--xi2", "all"}}) {
      std::vector<std::string> args = {testing::BuildExecutable("x11_hotkey_holder"), "--try", "--skip-missing"};
      args.insert(args.end(), kind.begin(), kind.end());
      args.insert(args.end(), arguments.begin(), arguments.end());
      const testing::TProcessResult tried = testing::RunProcess(args, Environment());
      EXPECT_EQ(tried.ExitCode, 0) << tried.Err;
      std::stringstream lines(tried.Out);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("held ", 0) == 0) refused.insert(combinationOfArgument.at(line.substr(5)));
      }
    }
    return refused;
  }

  testing::TTempFolder Home;

 private:
  std::unique_ptr<testing::TBackgroundProcess> FBus;
  std::string FBusAddress;
};

// Test names say which, not the bytes of the parameter.
void PrintTo(const TWindowManager& manager, std::ostream* out) { *out << manager.Program; }

class X11WindowManager : public X11WindowManagers, public ::testing::WithParamInterface<TWindowManager> {};

INSTANTIATE_TEST_SUITE_P(Desktops, X11WindowManager, ::testing::ValuesIn(Managers),
                         [](const auto& info) { return info.param.Program; });

TEST_P(X11WindowManager, HoldsItsDefaultBindingsAsAnotherClientFindsThemAndTheServerNamesIt) {
  const TWindowManager& manager = GetParam();
  const std::string program = testing::FindOnPath(manager.Program);
  ASSERT_FALSE(program.empty()) << manager.Program << " is not installed (scripts/deps.sh installs it)";
  StartSessionBus();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), manager.Arguments.begin(), manager.Arguments.end());
  const testing::TBackgroundProcess running(argv, Environment());
  ASSERT_TRUE(running.Started());
  std::vector<std::string> heldArguments;
  for (const auto& [written, argument] : manager.Held) heldArguments.push_back(argument);
  WaitUntilHeld(heldArguments);

  // Its defaults held, the others free.
  std::vector<std::string> checkArgs = {"check", "--format", "json"};
  for (const auto& [written, argument] : manager.Held) checkArgs.push_back(argument);
  checkArgs.insert(checkArgs.end(), manager.Free.begin(), manager.Free.end());
  const nlohmann::json sample = CliJson(checkArgs);
  ASSERT_TRUE(sample.is_object());
  std::set<std::string> heldInSample;
  for (const nlohmann::json& row : sample["rows"]) {
    if (row["active"] != true) continue;
    heldInSample.insert(CombinationOf(row));
    // Declared in the desktop's settings, by the manager that runs.
    const bool declared = std::any_of(row["owners"].begin(), row["owners"].end(), [&](const nlohmann::json& owner) {
      return owner["source"] == manager.Settings && owner["holder"] == manager.Program && owner["running"] == true;
    });
    EXPECT_TRUE(declared) << row.dump();
  }
  std::set<std::string> expected;
  for (const auto& [written, argument] : manager.Held) expected.insert(written);
  EXPECT_EQ(heldInSample, expected) << sample.dump();

  // Closing a window is bound on each window's frame, not on the root: free
  // here, and declared as a binding of each window.
  const nlohmann::json close = CliJson({"check", "--format", "json", "alt+f4"});
  ASSERT_TRUE(close.is_object());
  ASSERT_EQ(close["rows"].size(), 1u);
  EXPECT_EQ(close["rows"][0]["active"], false) << close.dump();
  const nlohmann::json& closeOwners = close["rows"][0]["owners"];
  EXPECT_TRUE(std::any_of(closeOwners.begin(), closeOwners.end(), [&](const nlohmann::json& owner) {
    return owner["source"] == manager.Settings && owner["perWindow"] == true;
  })) << close.dump();

  // Every combination: held exactly where another client's grab is refused.
  const nlohmann::json all = CliJson({"test", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_TRUE(all.is_object());
  std::set<std::string> held;
  for (const nlohmann::json& row : all["rows"]) {
    if (row["active"] == true) held.insert(CombinationOf(row));
  }
  EXPECT_EQ(held, RefusedToAnotherClient(all["rows"]));
  for (const std::string& combination : expected) EXPECT_EQ(held.count(combination), 1u) << combination;

  // Each held combination named by the server, with the manager's process.
  const testing::TProcessResult who = Cli({"who", "--list", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_EQ(who.ExitCode, 0) << who.Err;
  const nlohmann::json named = nlohmann::json::parse(who.Out, nullptr, false);
  ASSERT_TRUE(named.is_array()) << who.Out;
  std::set<std::string> namedCombinations;
  for (const nlohmann::json& entry : named) {
    EXPECT_EQ(entry["pid"], running.Pid()) << entry.dump() << '\n' << who.Err;
    EXPECT_EQ(entry["how"], "server") << entry.dump();
    EXPECT_EQ(entry["program"], manager.Program) << entry.dump();
    namedCombinations.insert(entry["combination"].get<std::string>());
  }
  EXPECT_EQ(namedCombinations, held);
}

// A holder of the test's own, with XInput 2 grabs of each kind.
struct TXInput2Grab {
  const char* Name;
  std::vector<std::string> HolderArguments;
  // Held combinations to look for.
  std::vector<std::string> Held;
  // One of them, as xdotool presses it.
  std::string Press;
};

const TXInput2Grab XInput2Grabs[] = {
    {"AllMasterDevices", {"--xi2", "masters", "ctrl+alt+locks:y"}, {"Alt+Ctrl+Y"}, "ctrl+alt+y"},
    {"CoreKeyboard", {"--xi2", "keyboard", "super+locks:F5"}, {"Win+F5"}, "super+F5"},
    {"SlaveKeyboard", {"--xi2", "slave", "ctrl+shift+locks:1"}, {"Ctrl+Shift+1"}, "ctrl+shift+1"},
    // Under any modifiers: every chord of the key.
    {"AnyModifier", {"--xi2", "all", "any:F7"}, {"F7", "Alt+F7", "Ctrl+Shift+F7", "Alt+Ctrl+Shift+Win+F7"}, "alt+F7"},
};

void PrintTo(const TXInput2Grab& grab, std::ostream* out) { *out << grab.Name; }

class X11XInput2Holder : public X11WindowManagers, public ::testing::WithParamInterface<TXInput2Grab> {};

INSTANTIATE_TEST_SUITE_P(Devices, X11XInput2Holder, ::testing::ValuesIn(XInput2Grabs),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(X11XInput2Holder, TheServerNamesItsProcessAndItStillGetsItsPress) {
  const TXInput2Grab& grab = GetParam();
  testing::THotkeyHolder holder(grab.HolderArguments);
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const nlohmann::json named = CliJson({"who", "--list", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_TRUE(named.is_array());
  std::set<std::string> namedCombinations;
  for (const nlohmann::json& entry : named) {
    EXPECT_EQ(entry["pid"], holder.Pid()) << entry.dump();
    EXPECT_EQ(entry["how"], "server") << entry.dump();
    namedCombinations.insert(entry["combination"].get<std::string>());
  }
  for (const std::string& combination : grab.Held) EXPECT_EQ(namedCombinations.count(combination), 1u) << combination;

  // The probe took nothing away: a press still goes to the holder.
  const std::string xdotool = testing::FindOnPath("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (scripts/deps.sh installs it)";
  ASSERT_EQ(testing::RunProcess({xdotool, "key", grab.Press}, Environment()).ExitCode, 0);
  EXPECT_TRUE(holder.WaitForPress()) << holder.Output();
}

}  // namespace
}  // namespace qv
