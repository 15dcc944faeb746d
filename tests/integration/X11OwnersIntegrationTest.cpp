// Who holds it, for real: xbindkeys, sxhkd and Openbox run on a private X
// display with configuration files that the test writes into a home folder of
// its own, and quorvel-cli, probing for real, names each of them as the owner
// of exactly what its file declares, with file and line. A file of a program
// that does not run (i3) is reported as declared but not running. Where the
// X server's messages go to a file, the server itself names each holder with
// its process id.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv {
namespace {

struct TDeclared {
  std::string Combination;  // as the results list writes it
  std::string Source;
  std::string Program;
  std::string File;  // relative to the home folder
  int Line;
  bool Running;
};

class X11OwnersIntegration : public testing::TPrivateXServerTest {
 protected:
  void SetUp() override {
    TPrivateXServerTest::SetUp();
    for (const char* program : {"xbindkeys", "sxhkd", "openbox"}) {
      FPaths[program] = testing::FindOnPath(program);
      ASSERT_FALSE(FPaths[program].empty()) << program << " is not installed (scripts/deps.sh installs it)";
    }
    std::filesystem::create_directories(Home / "config" / "sxhkd");
    std::filesystem::create_directories(Home / "config" / "openbox");
    std::filesystem::create_directories(Home / "config" / "i3");
    testing::WriteBytes(Home / ".xbindkeysrc",
                        "# written by the test\n"
                        "\"xterm -title one\"\n"
                        "  control+alt + y\n"
                        "\"xterm -title two\"\n"
                        "  m:0x44 + c:41\n");
    testing::WriteBytes(Home / "config" / "sxhkd" / "sxhkdrc",
                        "super + {F5,F6}\n"
                        "\ttrue {five,six}\n"
                        "\n"
                        "ctrl + shift + {1-2}\n"
                        "\ttrue digit\n");
    testing::WriteBytes(
        Home / "config" / "openbox" / "rc.xml",
        "<?xml version=\"1.0\"?>\n"
        "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
        "  <keyboard>\n"
        "    <keybind key=\"W-j\"><action name=\"Execute\"><command>true jay</command></action></keybind>\n"
        "    <keybind key=\"C-A-F9\">\n"
        "      <action name=\"Close\"/>\n"
        "    </keybind>\n"
        "  </keyboard>\n"
        "</openbox_config>\n");
    testing::WriteBytes(Home / "config" / "i3" / "config",
                        "set $mod Mod4\n"
                        "bindsym $mod+Shift+F11 exec never-started\n");
  }

  testing::TEnvironment Environment() const {
    testing::TEnvironment environment = testing::IsolatedSession(Display(), Home.Text(""));
    // sxhkd refuses to start without a shell to run its commands in, and a
    // bare CI environment may not name one.
    environment["SHELL"] = "/bin/sh";
    return environment;
  }

  testing::TProcessResult Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, Environment());
  }

  std::string HomeFile(const std::string& relative) const { return Home.Text(relative); }

  // Waits until the programs have grabbed every combination given; they grab
  // their keys some time after they start.
  void WaitUntilHeld(const std::vector<std::string>& combinations) const {
    std::vector<std::string> checkArgs = {"check", "--format", "json"};
    checkArgs.insert(checkArgs.end(), combinations.begin(), combinations.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      const nlohmann::json check = nlohmann::json::parse(Cli(checkArgs).Out, nullptr, false);
      ASSERT_TRUE(check.is_object());
      if (check["totals"]["active"] == check["totals"]["tested"]) return;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "not everything was grabbed: " << check.dump();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  testing::TTempFolder Home;
  std::map<std::string, std::string> FPaths;
};

const std::vector<TDeclared> Declared = {
    {"Alt+Ctrl+Y", "xbindkeys", "xterm -title one", ".xbindkeysrc", 3, true},
    // Control and Mod4 by mask, F by its X key code.
    {"Ctrl+Win+F", "xbindkeys", "xterm -title two", ".xbindkeysrc", 5, true},
    {"Win+F5", "sxhkd", "true five", "config/sxhkd/sxhkdrc", 1, true},
    {"Win+F6", "sxhkd", "true six", "config/sxhkd/sxhkdrc", 1, true},
    {"Ctrl+Shift+1", "sxhkd", "true digit", "config/sxhkd/sxhkdrc", 4, true},
    {"Ctrl+Shift+2", "sxhkd", "true digit", "config/sxhkd/sxhkdrc", 4, true},
    {"Win+J", "Openbox", "true jay", "config/openbox/rc.xml", 4, true},
    {"Alt+Ctrl+F9", "Openbox", "Close", "config/openbox/rc.xml", 5, true},
    {"Shift+Win+F11", "i3", "never-started", "config/i3/config", 2, false},
};

// The three holders, started with the test's files, for as long as the object lives.
struct THolders {
  explicit THolders(const testing::TEnvironment& environment, std::map<std::string, std::string>& paths)
      : Openbox({paths["openbox"]}, environment),
        Xbindkeys({paths["xbindkeys"], "-n"}, environment),
        Sxhkd({paths["sxhkd"]}, environment) {}
  bool Started() const { return Openbox.Started() && Xbindkeys.Started() && Sxhkd.Started(); }
  testing::TBackgroundProcess Openbox;
  testing::TBackgroundProcess Xbindkeys;
  testing::TBackgroundProcess Sxhkd;
};

// What the running holders declare.
std::vector<std::string> RunningDeclared() {
  std::vector<std::string> running;
  for (const TDeclared& d : Declared) {
    if (d.Running) running.push_back(d.Combination);
  }
  return running;
}

TEST_F(X11OwnersIntegration, EachRunningProgramOwnsWhatItsFileDeclares) {
  THolders holders(Environment(), FPaths);
  ASSERT_TRUE(holders.Started());

  const std::vector<std::string> running = RunningDeclared();
  WaitUntilHeld(running);

  const testing::TProcessResult run = Cli({"test", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json result = nlohmann::json::parse(run.Out);
  std::map<std::string, nlohmann::json> rows;
  for (const nlohmann::json& row : result["rows"]) {
    const std::string modifiers = row["modifiers"];
    rows[(modifiers == "(no modifier)" ? "" : modifiers + "+") + row["key"].get<std::string>()] = row;
  }
  ASSERT_EQ(rows.size(), 2000u);

  for (const TDeclared& d : Declared) {
    ASSERT_EQ(rows.count(d.Combination), 1u) << d.Combination;
    const nlohmann::json& row = rows[d.Combination];
    EXPECT_EQ(row["active"], d.Running) << d.Combination;
    ASSERT_TRUE(row.contains("owners")) << row.dump();
    ASSERT_EQ(row["owners"].size(), 1u) << row.dump();
    const nlohmann::json& owner = row["owners"][0];
    EXPECT_EQ(owner["source"], d.Source) << d.Combination;
    EXPECT_EQ(owner["program"], d.Program) << d.Combination;
    EXPECT_EQ(owner["file"], HomeFile(d.File)) << d.Combination;
    EXPECT_EQ(owner["line"], d.Line) << d.Combination;
    EXPECT_EQ(owner["running"], d.Running) << d.Combination;
  }
  // Nothing else is declared, and nothing else is held on this display.
  int withOwners = 0;
  for (const auto& [combination, row] : rows) {
    if (row.contains("owners")) ++withOwners;
  }
  EXPECT_EQ(withOwners, static_cast<int>(Declared.size()));
  EXPECT_EQ(result["totals"]["active"], static_cast<int>(Declared.size()) - 1);

  const testing::TProcessResult text = Cli({"check", "Alt+Ctrl+Y", "Shift+Win+F11", "Alt+Win+Z"});
  EXPECT_EQ(text.ExitCode, 1) << text.Err;
  EXPECT_EQ(text.Out, "Alt+Ctrl+Y: held by another program; likely xterm -title one (xbindkeys, " +
                          HomeFile(".xbindkeysrc") +
                          " line 3)\n"
                          "Shift+Win+F11: free; declared for never-started (i3, " +
                          HomeFile("config/i3/config") +
                          " line 2), but i3 is not running\n"
                          "Alt+Win+Z: free\n");
}

// The keyboard map of the display: the keysyms of every key and the modifier map.
std::vector<std::uint32_t> KeyboardMap() {
  xcb_connection_t* connection = testing::ConnectWhenReady();
  std::vector<std::uint32_t> map;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  if (xcb_get_keyboard_mapping_reply_t* keys = xcb_get_keyboard_mapping_reply(
          connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr)) {
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keys);
    map.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(keys));
    std::free(keys);
  }
  if (xcb_get_modifier_mapping_reply_t* modifiers =
          xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr)) {
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers);
    map.insert(map.end(), codes, codes + xcb_get_modifier_mapping_keycodes_length(modifiers));
    std::free(modifiers);
  }
  xcb_disconnect(connection);
  return map;
}

// A server whose messages go to a file, as Xvfb's and Xwayland's go to the
// desktop's journal: the server lists every grab with the grabbing client.
class X11ServerNamedOwners : public X11OwnersIntegration {
 protected:
  X11ServerNamedOwners() { FServerStandardError = Home.Text("xvfb.log"); }
};

TEST_F(X11ServerNamedOwners, TheServerNamesEachHolderWithItsProcessAndTheKeyboardMapStays) {
  THolders holders(Environment(), FPaths);
  ASSERT_TRUE(holders.Started());
  const std::map<std::string, const testing::TBackgroundProcess*> bySource = {
      {"xbindkeys", &holders.Xbindkeys}, {"sxhkd", &holders.Sxhkd}, {"Openbox", &holders.Openbox}};
  const std::vector<std::string> running = RunningDeclared();
  WaitUntilHeld(running);
  const std::vector<std::uint32_t> mapBefore = KeyboardMap();
  ASSERT_FALSE(mapBefore.empty());

  const testing::TProcessResult run = Cli({"who", "--list", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const nlohmann::json named = nlohmann::json::parse(run.Out);
  ASSERT_TRUE(named.is_array()) << run.Out;
  std::set<std::string> seen;
  for (const nlohmann::json& entry : named) {
    const std::string combination = entry["combination"];
    const auto declared = std::find_if(Declared.begin(), Declared.end(),
                                       [&](const TDeclared& d) { return d.Combination == combination; });
    ASSERT_NE(declared, Declared.end()) << "held, but nothing here holds it: " << entry.dump();
    const testing::TBackgroundProcess& holder = *bySource.at(declared->Source);
    EXPECT_EQ(entry["pid"], holder.Pid()) << entry.dump();
    EXPECT_EQ(entry["how"], "server") << entry.dump();
    EXPECT_EQ(entry["path"], FPaths[entry["program"].get<std::string>()]) << entry.dump();
    EXPECT_TRUE(seen.insert(combination).second) << "named twice: " << combination;
  }
  EXPECT_EQ(seen, std::set<std::string>(running.begin(), running.end()));
  EXPECT_EQ(KeyboardMap(), mapBefore) << "the key that asks the server for its list was not taken away again";

  // The same as text: the server's own words for the command.
  const testing::TProcessResult text = Cli({"who", "--list", "--chords", "2", "--groups", "alpha"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  const std::string xbindkeysHolder =
      "xbindkeys (pid " + std::to_string(holders.Xbindkeys.Pid()) + ", " + FPaths["xbindkeys"] + " -n)";
  EXPECT_EQ(text.Out, "Alt+Ctrl+Y: held by " + xbindkeysHolder + "; named by the X server\n" +
                          "Ctrl+Win+F: held by " + xbindkeysHolder + "; named by the X server\n");
}

TEST_F(X11OwnersIntegration, WhereTheServersMessagesCannotBeReadTheLikelyOwnersStand) {
  testing::TBackgroundProcess xbindkeys({FPaths["xbindkeys"], "-n"}, Environment());
  ASSERT_TRUE(xbindkeys.Started());
  WaitUntilHeld({"Alt+Ctrl+Y", "Ctrl+Win+F"});

  const testing::TProcessResult text = Cli({"who", "--list", "--chords", "2", "--groups", "alpha"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_NE(text.Err.find("note: cannot find the X server's log"), std::string::npos) << text.Err;
  EXPECT_EQ(text.Out, "Alt+Ctrl+Y: held by another program; likely xterm -title one (xbindkeys, " +
                          HomeFile(".xbindkeysrc") + " line 3)\n" +
                          "Ctrl+Win+F: held by another program; likely xterm -title two (xbindkeys, " +
                          HomeFile(".xbindkeysrc") + " line 5)\n");
}

// A window of the test's own with the keyboard focus, as a terminal has when
// the command line runs in it: a press that nobody holds goes to it.
class TFocusedWindow {
 public:
  TFocusedWindow() : FConnection(testing::ConnectWhenReady()) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    FWindow = xcb_generate_id(FConnection);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(FConnection, FWindow);
    xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, FWindow, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
  }
  ~TFocusedWindow() { xcb_disconnect(FConnection); }
  TFocusedWindow(const TFocusedWindow&) = delete;
  TFocusedWindow& operator=(const TFocusedWindow&) = delete;

 private:
  xcb_connection_t* FConnection;
  xcb_window_t FWindow = 0;
};

TEST_F(X11OwnersIntegration, WhoNamesTheProgramThatReceivesEachPress) {
  const std::string xdotool = testing::FindOnPath("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (scripts/deps.sh installs it)";
  const testing::TEnvironment environment = Environment();
  testing::TBackgroundProcess xbindkeys({FPaths["xbindkeys"], "-n"}, environment);
  testing::TBackgroundProcess sxhkd({FPaths["sxhkd"]}, environment);
  ASSERT_TRUE(xbindkeys.Started() && sxhkd.Started());
  WaitUntilHeld({"Alt+Ctrl+Y", "Win+F5"});
  const TFocusedWindow focused;

  testing::TBackgroundProcess who(
      {testing::BuildExecutable("quorvel-cli"), "who", "--count", "3", "--timeout", "30", "--format", "json"},
      environment);
  // It says what it does before it watches (on standard error, which the
  // JSON on standard output leaves alone).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (who.Output().find("press the combinations to identify (3 presses, at most 30 seconds)") ==
         std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << who.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const char* keys : {"ctrl+alt+y", "super+F5", "alt+super+z"}) {
    ASSERT_EQ(testing::RunProcess({xdotool, "key", keys}, environment).ExitCode, 0) << keys;
  }
  ASSERT_EQ(who.WaitForExit(), 0) << who.Output();
  const nlohmann::json presses = nlohmann::json::parse(who.StandardOutput(), nullptr, false);
  ASSERT_TRUE(presses.is_array() && presses.size() == 3) << who.Output();
  const struct {
    const char* Combination;
    const testing::TBackgroundProcess* Holder;
  } expected[] = {{"Alt+Ctrl+Y", &xbindkeys}, {"Win+F5", &sxhkd}, {"Alt+Win+Z", nullptr}};
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& press = presses[i];
    EXPECT_EQ(press["combination"], expected[i].Combination) << press.dump();
    EXPECT_EQ(press["held"], expected[i].Holder != nullptr) << press.dump();
    EXPECT_EQ(press["how"], "received") << press.dump();
    if (expected[i].Holder) {
      EXPECT_EQ(press["pid"], expected[i].Holder->Pid()) << press.dump();
      EXPECT_EQ(press["path"], FPaths[press["program"].get<std::string>()]) << press.dump();
    } else {
      EXPECT_TRUE(press["pid"].is_null()) << press.dump();
    }
  }

  // Nobody pressing: the time-out ends it, having named nothing.
  const testing::TProcessResult idle = Cli({"who", "--timeout", "0.3"});
  EXPECT_EQ(idle.ExitCode, 0) << idle.Err;
  EXPECT_EQ(idle.Out, "");
}

}  // namespace
}  // namespace qv
