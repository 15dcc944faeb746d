// Who holds it, for real: xbindkeys, sxhkd and Openbox run on a private X
// display with configuration files that the test writes into a home folder of
// its own, and quorvel-cli, probing for real, names each of them as the owner
// of exactly what its file declares, with file and line. A file of a program
// that does not run (i3) is reported as declared but not running. Where the
// X server's messages go to a file, the server itself names each holder with
// its process id (i3 too, as the window manager of a display of its own).
// `who` watches real presses: who receives them, with the class of its
// window, while holders come and go and other observers run, and whichever
// way they take the combination: core or XInput 2 grabs.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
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
    for (const char* program : {"xbindkeys", "sxhkd", "openbox", "xdotool"}) {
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
    // i3 wants a font, and takes a file without the first line for one of
    // its old format.
    testing::WriteBytes(Home / "config" / "i3" / "config",
                        "# i3 config file (v4)\n"
                        "font fixed\n"
                        "set $mod Mod4\n"
                        "bindsym $mod+Shift+F11 exec never-started\n"
                        "bindsym Mod1+Ctrl+u exec true you\n");
  }

  // On the test's display, or on another one.
  testing::TEnvironment Environment(const std::string& display = {}) const {
    testing::TEnvironment environment = testing::IsolatedSession(display.empty() ? Display() : display, Home.Text(""));
    // sxhkd refuses to start without a shell to run its commands in, and a
    // bare CI environment may not name one.
    environment["SHELL"] = "/bin/sh";
    return environment;
  }

  testing::TProcessResult Cli(std::vector<std::string> args, const std::string& display = {}) const {
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, Environment(display));
  }

  std::string HomeFile(const std::string& relative) const { return Home.Text(relative); }

  // Presses the keys ("ctrl+alt+y") on the test's display, as a user would.
  void Press(const std::string& keys) const {
    ASSERT_EQ(testing::RunProcess({FPaths.at("xdotool"), "key", keys}, Environment()).ExitCode, 0) << keys;
  }

  // Waits until the programs have grabbed every combination given; they grab
  // their keys some time after they start.
  void WaitUntilHeld(const std::vector<std::string>& combinations, const std::string& display = {}) const {
    WaitUntilActive(combinations, true, display);
  }
  // The same until every one of them is free again.
  void WaitUntilFree(const std::vector<std::string>& combinations) const { WaitUntilActive(combinations, false, {}); }

  void WaitUntilActive(const std::vector<std::string>& combinations, bool held, const std::string& display) const {
    testing::WaitUntilCheckSays([&](const std::vector<std::string>& args) { return Cli(args, display).Out; },
                                combinations, held);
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
    {"Shift+Win+F11", "i3", "never-started", "config/i3/config", 4, false},
    {"Alt+Ctrl+U", "i3", "true you", "config/i3/config", 5, false},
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

// What one source declares.
std::vector<std::string> DeclaredBy(const std::string& source) {
  std::vector<std::string> declared;
  for (const TDeclared& d : Declared) {
    if (d.Source == source) declared.push_back(d.Combination);
  }
  return declared;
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
  EXPECT_EQ(result["totals"]["active"], RunningDeclared().size());

  const testing::TProcessResult text = Cli({"check", "Alt+Ctrl+Y", "Shift+Win+F11", "Alt+Win+Z"});
  EXPECT_EQ(text.ExitCode, 1) << text.Err;
  EXPECT_EQ(text.Out, "Alt+Ctrl+Y: held by another program; likely xterm -title one (xbindkeys, " +
                          HomeFile(".xbindkeysrc") +
                          " line 3)\n"
                          "Shift+Win+F11: free; declared for never-started (i3, " +
                          HomeFile("config/i3/config") +
                          " line 4), but i3 is not running\n"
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

  // `who --list` over every combination of the display names exactly what
  // the running sources declare, each with the process of its program.
  void ExpectNamedByTheServer(const std::map<std::string, const testing::TBackgroundProcess*>& bySource,
                              const std::string& display = {}) {
    std::set<std::string> expected;
    for (const auto& [source, process] : bySource) {
      for (const std::string& combination : DeclaredBy(source)) expected.insert(combination);
    }
    const testing::TProcessResult run =
        Cli({"who", "--list", "--chords", "all", "--groups", "all", "--format", "json"}, display);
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
      ASSERT_EQ(bySource.count(declared->Source), 1u) << "held, but its program does not run here: " << entry.dump();
      EXPECT_EQ(entry["pid"], bySource.at(declared->Source)->Pid()) << entry.dump();
      EXPECT_EQ(entry["how"], "server") << entry.dump();
      EXPECT_EQ(entry["path"], FPaths[entry["program"].get<std::string>()]) << entry.dump();
      EXPECT_TRUE(seen.insert(combination).second) << "named twice: " << combination;
    }
    EXPECT_EQ(seen, expected);
  }
};

TEST_F(X11ServerNamedOwners, TheServerNamesEachHolderWithItsProcessAndTheKeyboardMapStays) {
  THolders holders(Environment(), FPaths);
  ASSERT_TRUE(holders.Started());
  WaitUntilHeld(RunningDeclared());
  const std::vector<std::uint32_t> mapBefore = KeyboardMap();
  ASSERT_FALSE(mapBefore.empty());

  ExpectNamedByTheServer({{"xbindkeys", &holders.Xbindkeys}, {"sxhkd", &holders.Sxhkd}, {"Openbox", &holders.Openbox}});
  EXPECT_EQ(KeyboardMap(), mapBefore) << "the key that asks the server for its list was not taken away again";

  // The same as text: the server's own words for the command.
  const testing::TProcessResult text = Cli({"who", "--list", "--chords", "2", "--groups", "alpha"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  const std::string xbindkeysHolder =
      "xbindkeys (pid " + std::to_string(holders.Xbindkeys.Pid()) + ", " + FPaths["xbindkeys"] + " -n)";
  EXPECT_EQ(text.Out, "Alt+Ctrl+Y: held by " + xbindkeysHolder + "; named by the X server\n" + "Ctrl+Win+F: held by " +
                          xbindkeysHolder + "; named by the X server\n");

  // i3 is a window manager too, and a display has only one: it runs on a
  // display of its own, with the file that the other tests find not running.
  FPaths["i3"] = testing::FindOnPath("i3");
  ASSERT_FALSE(FPaths["i3"].empty()) << "i3 is not installed (scripts/deps.sh installs it)";
  const testing::TPrivateXServer i3Display(false, Home.Text("xvfb-i3.log"));
  ASSERT_TRUE(i3Display.Running()) << i3Display.Failure();
  testing::TEnvironment i3Environment = Environment(i3Display.Display());
  // Its sockets and error log go into the test's home.
  i3Environment["XDG_RUNTIME_DIR"] = Home.Text("");
  const testing::TBackgroundProcess i3({FPaths["i3"], "-c", HomeFile("config/i3/config")}, i3Environment);
  ASSERT_TRUE(i3.Started());
  WaitUntilHeld(DeclaredBy("i3"), i3Display.Display());
  ExpectNamedByTheServer({{"i3", &i3}}, i3Display.Display());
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

// A program that listens on the root window for the XInput 2 key presses of
// every device, the slave keyboards' too (as `xinput test-xi2 --root` does):
// it gets a press twice, from the slave keyboard and from its master, unless
// a grab takes one of them.
class TXInput2Listener {
 public:
  TXInput2Listener() : FConnection(testing::ConnectWhenReady()) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
    std::free(xcb_input_xi_query_version_reply(FConnection, xcb_input_xi_query_version(FConnection, 2, 0), nullptr));
    // The mask is bytes, bit n for event type n.
    struct {
      xcb_input_event_mask_t Head;
      std::uint8_t Bits[4];
    } mask{{XCB_INPUT_DEVICE_ALL, 1}, {1u << XCB_INPUT_KEY_PRESS, 0, 0, 0}};
    xcb_input_xi_select_events(FConnection, root, 1, &mask.Head);
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
  }
  ~TXInput2Listener() { xcb_disconnect(FConnection); }
  TXInput2Listener(const TXInput2Listener&) = delete;
  TXInput2Listener& operator=(const TXInput2Listener&) = delete;

 private:
  xcb_connection_t* FConnection;
};

// `who` as a test starts it, once it has said what it does (on standard
// error, which the JSON on standard output leaves alone): then it watches.
std::unique_ptr<testing::TBackgroundProcess> StartWho(const std::vector<std::string>& options,
                                                      const testing::TEnvironment& environment) {
  std::vector<std::string> args = {testing::BuildExecutable("quorvel-cli"), "who"};
  args.insert(args.end(), options.begin(), options.end());
  auto who = std::make_unique<testing::TBackgroundProcess>(args, environment);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (who->Output().find("press the combinations to identify") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "who did not start watching: " << who->Output();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return who;
}

TEST_F(X11OwnersIntegration, WhoNamesTheProgramThatReceivesEachPress) {
  const testing::TEnvironment environment = Environment();
  testing::TBackgroundProcess xbindkeys({FPaths["xbindkeys"], "-n"}, environment);
  testing::TBackgroundProcess sxhkd({FPaths["sxhkd"]}, environment);
  // The window manager puts the window of the holder below into a frame.
  testing::TBackgroundProcess openbox({FPaths["openbox"]}, environment);
  ASSERT_TRUE(xbindkeys.Started() && sxhkd.Started() && openbox.Started());
  WaitUntilHeld({"Alt+Ctrl+Y", "Win+F5", "Win+J"});
  // A program with a window; xbindkeys and sxhkd have none.
  const testing::THotkeyHolder windowed({"--window", "HolderWindow", "ctrl+shift+locks:F7"});
  ASSERT_TRUE(windowed.Ready()) << windowed.Output();
  const TFocusedWindow focused;

  const std::unique_ptr<testing::TBackgroundProcess> who =
      StartWho({"--count", "4", "--timeout", "30", "--format", "json"}, environment);
  EXPECT_NE(who->Output().find("press the combinations to identify (4 presses, at most 30 seconds)"), std::string::npos)
      << who->Output();
  for (const char* keys : {"ctrl+alt+y", "super+F5", "ctrl+shift+F7", "alt+super+z"}) {
    Press(keys);
  }
  ASSERT_EQ(who->WaitForExit(), 0) << who->Output();
  const nlohmann::json presses = nlohmann::json::parse(who->StandardOutput(), nullptr, false);
  ASSERT_TRUE(presses.is_array() && presses.size() == 4) << who->Output();
  const struct {
    const char* Combination;
    long Pid;  // 0: not held
    std::string Path;
    std::string WindowClass;  // empty: none
  } expected[] = {{"Alt+Ctrl+Y", xbindkeys.Pid(), FPaths["xbindkeys"], ""},
                  {"Win+F5", sxhkd.Pid(), FPaths["sxhkd"], ""},
                  {"Ctrl+Shift+F7", windowed.Pid(), testing::BuildExecutable("x11_hotkey_holder"), "HolderWindow"},
                  {"Alt+Win+Z", 0, "", ""}};
  for (std::size_t i = 0; i < 4; ++i) {
    const nlohmann::json& press = presses[i];
    EXPECT_EQ(press["combination"], expected[i].Combination) << press.dump();
    EXPECT_EQ(press["held"], expected[i].Pid != 0) << press.dump();
    EXPECT_EQ(press["how"], "received") << press.dump();
    if (expected[i].Pid != 0) {
      EXPECT_EQ(press["pid"], expected[i].Pid) << press.dump();
      EXPECT_EQ(press["path"], expected[i].Path) << press.dump();
    } else {
      EXPECT_TRUE(press["pid"].is_null()) << press.dump();
    }
    if (!expected[i].WindowClass.empty()) {
      EXPECT_EQ(press["windowClass"], expected[i].WindowClass) << press.dump();
    } else {
      EXPECT_FALSE(press.contains("windowClass")) << press.dump();
    }
  }

  // Nobody pressing: the time-out ends it, having named nothing, and it says
  // so last.
  const testing::TProcessResult idle = Cli({"who", "--timeout", "0.3"});
  EXPECT_EQ(idle.ExitCode, 0) << idle.Err;
  EXPECT_EQ(idle.Out, "");
  const std::string nothing = "quorvel-cli: no press was seen in 0.3 seconds\n";
  ASSERT_GE(idle.Err.size(), nothing.size()) << idle.Err;
  EXPECT_EQ(idle.Err.substr(idle.Err.size() - nothing.size()), nothing) << idle.Err;
}

// The line of `who` for a press that the helper holder received.
std::string ReceivedBy(const std::string& combination, const testing::THotkeyHolder& holder) {
  return combination + ": held by x11_hotkey_holder (pid " + std::to_string(holder.Pid()) + ", " +
         testing::BuildExecutable("x11_hotkey_holder") + "); seen receiving it\n";
}

// Two observers at once, each with a record context of its own, both see every
// press; a holder that ends between two presses is named for the first only.
TEST_F(X11OwnersIntegration, TwoWhoAtOnceBothAnswerAndAHolderThatEndsIsNamedNoMore) {
  auto holder = std::make_unique<testing::THotkeyHolder>(std::vector<std::string>{"ctrl+shift+locks:F8"});
  ASSERT_TRUE(holder->Ready()) << holder->Output();
  const std::string named = ReceivedBy("Ctrl+Shift+F8", *holder);
  const TFocusedWindow focused;

  const std::unique_ptr<testing::TBackgroundProcess> whos[] = {
      StartWho({"--count", "2", "--timeout", "60"}, Environment()),
      StartWho({"--count", "2", "--timeout", "60"}, Environment())};
  Press("ctrl+shift+F8");
  // Each has answered before the holder ends: the answer is about the moment of the press.
  for (const auto& who : whos) {
    EXPECT_TRUE(who->WaitForOutput([&named](const std::string& out) { return out == named; })) << who->Output();
  }
  holder.reset();
  WaitUntilFree({"Ctrl+Shift+F8"});
  Press("ctrl+shift+F8");
  for (const auto& who : whos) {
    EXPECT_EQ(who->WaitForExit(), 0) << who->Output();
    EXPECT_EQ(who->StandardOutput(), named + "Ctrl+Shift+F8: not held (delivered to the focused window)\n");
  }
}

// However the holder takes the combination: with a core grab, or as window
// managers do, with XInput 2 passive grabs for all devices, all master
// devices (GNOME's mutter, Cinnamon's muffin), the core keyboard or one slave
// keyboard (the one XTEST presses come through), where the press goes to the
// holder as an XInput 2 event, never as a core one. Each press is named
// once, though another program gets XInput 2 events of it too: of a press
// that nobody holds two, and of a held one the slave keyboard's where the
// grab is its master's. The free one is pressed first: a grab of a slave
// keyboard floats it, and its master never sees the modifiers of the grabbed
// press go up again.
class X11GrabKindHolders : public X11OwnersIntegration, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Devices, X11GrabKindHolders, ::testing::Values("core", "all", "masters", "keyboard", "slave"),
                         [](const ::testing::TestParamInfo<const char*>& device) { return std::string(device.param); });

TEST_P(X11GrabKindHolders, WhoNamesTheHolderOncePerPress) {
  std::vector<std::string> args = {"ctrl+shift+locks:F8"};
  if (GetParam() != std::string("core")) args.insert(args.begin(), {"--xi2", GetParam()});
  const testing::THotkeyHolder holder(args);
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  WaitUntilHeld({"Ctrl+Shift+F8"});
  const TFocusedWindow focused;
  const TXInput2Listener listener;

  // Room for a third line: a press told twice would show in it.
  const std::unique_ptr<testing::TBackgroundProcess> who = StartWho({"--count", "3", "--timeout", "3"}, Environment());
  Press("alt+super+z");
  Press("ctrl+shift+F8");
  EXPECT_EQ(who->WaitForExit(), 0) << who->Output();
  EXPECT_EQ(who->StandardOutput(),
            "Alt+Win+Z: not held (delivered to the focused window)\n" + ReceivedBy("Ctrl+Shift+F8", holder));
}

// Gives the keyboard focus to a root, or lets it follow the pointer, as
// window managers do when no window has it.
void FocusOn(bool root) {
  xcb_connection_t* connection = testing::ConnectWhenReady();
  const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                      root ? rootWindow : xcb_window_t{XCB_INPUT_FOCUS_POINTER_ROOT}, XCB_CURRENT_TIME);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

// A held combination is named wherever the focus rests: the press goes to
// the holder's grab on the root, never the focus's way.
TEST_F(X11OwnersIntegration, AHeldPressIsNamedWhereverTheFocusRests) {
  const testing::THotkeyHolder holder({"ctrl+shift+locks:F8"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const std::string named = ReceivedBy("Ctrl+Shift+F8", holder);
  for (const char* focus : {"a window", "the root", "the pointer"}) {
    const std::optional<TFocusedWindow> window =
        focus == std::string("a window") ? std::make_optional<TFocusedWindow>() : std::nullopt;
    if (!window) FocusOn(focus == std::string("the root"));
    const std::unique_ptr<testing::TBackgroundProcess> who = StartWho({"--timeout", "30"}, Environment());
    Press("ctrl+shift+F8");
    EXPECT_EQ(who->WaitForExit(), 0) << focus << ": " << who->Output();
    EXPECT_EQ(who->StandardOutput(), named) << "focus on " << focus;
  }
}

// A server without RECORD cannot show who receives a press, one without
// X-Resource cannot name the process behind a client: either way `who` says
// so in one line and ends with the status of a system that cannot be probed.
TEST_F(X11OwnersIntegration, WhereTheServerCannotShowPressesWhoSaysWhyInOneLine) {
  const struct {
    const char* Extension;
    const char* Message;
  } cases[] = {
      {"RECORD", "quorvel-cli: the X server has no RECORD extension to show what other programs do\n"},
      {"X-Resource", "quorvel-cli: the X server has no X-Resource extension to name the program behind a client\n"},
  };
  for (const auto& c : cases) {
    const testing::TPrivateXServer server(false, "/dev/null", {"-extension", c.Extension});
    ASSERT_TRUE(server.Running()) << c.Extension << ": " << server.Failure();
    const testing::TProcessResult run = Cli({"who", "--timeout", "5"}, server.Display());
    EXPECT_EQ(run.ExitCode, 3) << c.Extension;
    EXPECT_EQ(run.Out, "") << c.Extension;
    EXPECT_EQ(run.Err, c.Message) << c.Extension;
  }
}

// The process ids of the clients connected to the display, as X-Resource
// tells them.
std::vector<long> ClientPids() {
  xcb_connection_t* connection = testing::ConnectWhenReady();
  std::vector<long> pids;
  xcb_res_query_clients_reply_t* clients =
      xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr);
  std::vector<xcb_res_client_id_spec_t> specs;
  for (xcb_res_client_iterator_t it = xcb_res_query_clients_clients_iterator(clients); clients && it.rem;
       xcb_res_client_next(&it)) {
    specs.push_back({it.data->resource_base, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
  }
  std::free(clients);
  xcb_res_query_client_ids_reply_t* ids = xcb_res_query_client_ids_reply(
      connection, xcb_res_query_client_ids(connection, static_cast<std::uint32_t>(specs.size()), specs.data()),
      nullptr);
  for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(ids); ids && it.rem;
       xcb_res_client_id_value_next(&it)) {
    if (xcb_res_client_id_value_value_length(it.data) >= 1) pids.push_back(*xcb_res_client_id_value_value(it.data));
  }
  std::free(ids);
  xcb_disconnect(connection);
  return pids;
}

// Whether `who` ends by itself or is killed as a crash would end it, the
// server keeps none of its connections, and with them none of its record
// contexts: nothing goes on watching.
TEST_F(X11OwnersIntegration, WhoLeavesNothingWatchingBehind) {
  const TFocusedWindow focused;
  for (const bool killed : {false, true}) {
    const std::unique_ptr<testing::TBackgroundProcess> who = StartWho({"--timeout", "60"}, Environment());
    const long pid = who->Pid();
    const auto connections = [pid] {
      const std::vector<long> pids = ClientPids();
      return std::count(pids.begin(), pids.end(), pid);
    };
    // The probe's connection and the record context's two.
    EXPECT_EQ(connections(), 3) << (killed ? "killed" : "ended");
    if (killed) {
      ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
      EXPECT_EQ(who->WaitForExit(), -1);
    } else {
      Press("alt+super+z");
      EXPECT_EQ(who->WaitForExit(), 0) << who->Output();
    }
    // The server notices a closed connection when it next looks at it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (connections() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(connections(), 0) << (killed ? "killed" : "ended");
  }
}

}  // namespace
}  // namespace qv
