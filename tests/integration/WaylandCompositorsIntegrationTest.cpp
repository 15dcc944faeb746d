// The Wayland compositors that keep their bindings themselves, through
// quorvel-cli as a user runs it in their session: the compositor's process
// runs (a program started under its name), its files lie in a home of the
// test's own, Hyprland's socket is answered by a server of the test, and
// GNOME's global shortcuts are real GSettings (a key file, with their
// schemas compiled here). X11 programs are probed on a private display, as
// through Xwayland. What the compositor binds must be held and named by it in
// info, check, test, who --list and watch, and a binding added while watch
// runs must show.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/HyprlandServer.h"
#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv {
namespace {

using nlohmann::json;

// Two minimal schemas for GnomeGlobalShortcuts: a fixed-path one whose "applications" list names
// the apps, and a path-less (relocatable) per-application one holding "shortcuts" as an array of
// (id, dict of variants) pairs. glib-compile-schemas compiles them into the home's own schema
// folder.
constexpr const char* GlobalShortcutsSchemas = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<schemalist>
  <schema id="org.gnome.settings-daemon.global-shortcuts" path="/org/gnome/settings-daemon/global-shortcuts/">
    <key name="applications" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.global-shortcuts.application">
    <key name="shortcuts" type="a(sa{sv})"><default>[]</default></key>
  </schema>
</schemalist>
)xml";
// Instance path of the relocatable application schema for org.example.Recorder; gsettings
// addresses it as the schema id, a colon, then this path, and the trailing slash is required
// there.
constexpr const char* RecorderPath = "/org/gnome/settings-daemon/global-shortcuts/org.example.Recorder/";

// Each test gets its own private X display and its own home, so nothing from the real session's
// settings or processes is read.
class WaylandCompositorsIntegration : public testing::TPrivateXServerTest {
 protected:
  void SetUp() override {
    TPrivateXServerTest::SetUp();
    // bash is needed for `exec -a` in StartCompositor.
    FBash = testing::FindOnPath("bash");
    ASSERT_FALSE(FBash.empty());
    // config and data become the XDG homes; the two no-system folders stay empty and serve as the
    // system XDG dirs, so no settings installed on the machine are found.
    for (const char* folder : {"config", "data", "no-system-config", "no-system-data"}) {
      std::filesystem::create_directories(Home / folder);
    }
  }

  // Whole at once, as the compositors' own settings are saved: a watch that
  // reads meanwhile sees the old file or the new one, never half of it.
  void Write(const std::string& place, const std::string& text) {
    std::filesystem::create_directories((Home / place).parent_path());
    // The text goes to a sibling ".new" file first; renaming it within the same directory replaces
    // the target in one step, so a reader never sees a partial file.
    const std::filesystem::path written = Home / (place + ".new");
    testing::WriteBytes(written, text);
    std::filesystem::rename(written, Home / place);
  }

  // A program that the process table lists under the compositor's name.
  void StartCompositor(const std::string& name) {
    // `exec -a` sets argv[0] to the given name and replaces bash with sleep, so the process keeps
    // the pid that was started and lives long enough for the test.
    FCompositor = std::make_unique<testing::TBackgroundProcess>(
        std::vector<std::string>{FBash, "-c", "exec -a " + name + " sleep 600"});
    ASSERT_TRUE(FCompositor->Started());
    // Listed under that name only once bash has replaced itself.
    const std::string cmdline = "/proc/" + std::to_string(FCompositor->Pid()) + "/cmdline";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // /proc cmdline is argv joined by NUL bytes, so matching name plus NUL checks argv[0] exactly:
    // "labwc\0" matches, but bash's "bash\0-c\0..." does not. Polls every 5 ms for up to 10 s.
    while (!testing::ReadBytes(cmdline).starts_with(name + '\0')) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << name << " never ran";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The session environment for every quorvel-cli and gsettings run; Extra is applied last so a
  // test's own values override the defaults set here.
  testing::TEnvironment Session() const {
    testing::TEnvironment environment = testing::IsolatedSession(Display(), Home.Text(""));
    // A Wayland display name beside the private X display, matching a Wayland session in which X11
    // programs run through Xwayland.
    environment["WAYLAND_DISPLAY"] = "wayland-quorvel-test";
    environment["XDG_DATA_HOME"] = Home.Text("data");
    environment["XDG_CONFIG_DIRS"] = Home.Text("no-system-config");
    environment["XDG_DATA_DIRS"] = Home.Text("no-system-data");
    for (const auto& [name, value] : Extra) environment[name] = value;
    return environment;
  }

  // What quorvel-cli printed, the test's home written HOME.
  std::string Homeless(std::string text) const {
    const std::string home = Home.Text("");
    // Each match has all but its last character replaced, so with a home text of /tmp/h/ the path
    // /tmp/h/config/wayfire.ini becomes HOME/config/wayfire.ini. The search restarts at the
    // beginning after every replacement.
    for (std::size_t at; (at = text.find(home)) != std::string::npos;) text.replace(at, home.size() - 1, "HOME");
    return text;
  }

  testing::TProcessResult Cli(std::vector<std::string> args) const {
    // The CLI binary goes in front of the arguments, and the run gets the session environment.
    args.insert(args.begin(), testing::CliExecutable());
    return testing::RunProcess(args, Session());
  }

  std::vector<std::string> FoundSources() const {
    const testing::TProcessResult info = Cli({"info", "--format", "json"});
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    std::vector<std::string> found;
    // Parsing is done without exceptions; the loop collects names of entries whose "found" is
    // exactly true, in the order info lists them.
    const json document = json::parse(info.Out, nullptr, false);
    for (const json& source : document["ownerSources"]) {
      if (source["found"] == true) found.push_back(source["name"]);
    }
    return found;
  }

  // Win+T held and named by the compositor's source in info, check, test and
  // who --list; Win+U held as well once `change` has bound it while watch runs.
  void ExpectHeldAndNamed(const std::string& source, const std::string& owner, const std::string& laterOwner,
                          const std::function<void()>& change) {
    // Exactly one source may be found: the one for the compositor the test set up.
    EXPECT_EQ(FoundSources(), std::vector<std::string>{source});

    const testing::TProcessResult check = Cli({"check", "Win+T", "Win+Y"});
    // Exit code 1 is expected because one of the two combinations is held; Win+Y stays free.
    EXPECT_EQ(check.ExitCode, 1) << check.Err;
    EXPECT_EQ(Homeless(check.Out), "Win+T: held by another program; " + owner + "\nWin+Y: free\n");
    // The line naming the desktop's registry as the source is read from stderr, not stdout.
    EXPECT_NE(check.Err.find("the desktop's own registry binds (" + source + ")"), std::string::npos) << check.Err;

    const testing::TProcessResult test =
        Cli({"test", "--chords", "Win", "--groups", "alpha", "--show", "active", "--no-header", "--owners"});
    EXPECT_EQ(test.ExitCode, 0) << test.Err;
    EXPECT_EQ(Homeless(test.Out), "Win\tT\tYes\t84\tAlphabetical\t1\t" + owner + "\r\n");

    const testing::TProcessResult who = Cli({"who", "--list", "--chords", "Win", "--groups", "alpha"});
    EXPECT_EQ(who.ExitCode, 0) << who.Err;
    EXPECT_EQ(Homeless(who.Out), "Win+T: held by another program; " + owner + "\n");

    // A 0.2 s interval keeps the wait short between the change and the line that reports it.
    testing::TBackgroundProcess watch(
        {testing::CliExecutable(), "watch", "--chords", "Win", "--groups", "alpha", "--interval", "0.2"}, Session());
    // The change must not happen before watch prints its start line, or the first state it reads
    // could already include Win+U.
    ASSERT_TRUE(watch.WaitForOutput([](const std::string& out) {
      return out.find("watching 26 combinations") != std::string::npos;
    })) << watch.Output();
    // The starting summary must count the one binding already present.
    EXPECT_NE(watch.StandardOutput().find(": 1 held"), std::string::npos) << watch.Output();
    change();
    const std::string appeared = "Win+U: held by another program; " + laterOwner;
    // Output is passed through Homeless on each poll because watch prints real home paths.
    EXPECT_TRUE(watch.WaitForOutput([&](const std::string& out) {
      return Homeless(out).find(appeared) != std::string::npos;
    })) << "watch did not see Win+U bound; it printed:\n"
        << Homeless(watch.Output());
  }

  // Serves as HOME and as the root of every XDG folder in Session.
  testing::TTempFolder Home;
  // Extra environment for Session, set by a test before it calls the CLI.
  std::map<std::string, std::string> Extra;
  std::string FBash;
  std::unique_ptr<testing::TBackgroundProcess> FCompositor;
};

// Hyprland is read only through its IPC socket, answered by the test's server, so no compositor
// process is started here.
TEST_F(WaylandCompositorsIntegration, Hyprland) {
  const std::string bind =
      R"({"modmask": 64, "submap": "", "key": "T", "keycode": 0, "dispatcher": "exec", "arg": "foot"})";
  testing::THyprlandServer server(
      {{"j/binds", {"[" + bind + "]"}}, {"j/submap", {"\"default\""}}, {"j/globalshortcuts", {"[]"}}});
  // The runtime folder and instance signature let quorvel-cli locate the server's socket.
  Extra = {{"XDG_RUNTIME_DIR", server.RuntimeFolder()},
           {"HYPRLAND_INSTANCE_SIGNATURE", testing::THyprlandServer::Signature}};
  ExpectHeldAndNamed("Hyprland IPC", "likely foot (Hyprland IPC)", "likely kitty (Hyprland IPC)", [&] {
    // Replacing the j/binds answer adds the U binding; watch's next poll of the socket receives
    // both binds.
    server.SetAnswer(
        "j/binds",
        {"[" + bind +
         R"(, {"modmask": 64, "submap": "", "key": "U", "keycode": 0, "dispatcher": "exec", "arg": "kitty"}])"});
  });
}

TEST_F(WaylandCompositorsIntegration, Labwc) {
  const std::string keybinds =
      "<?xml version=\"1.0\"?>\n<labwc_config><keyboard>\n"
      "  <keybind key=\"W-t\"><action name=\"Execute\" command=\"foot\" /></keybind>\n";
  Write("config/labwc/rc.xml", keybinds + "</keyboard></labwc_config>\n");
  StartCompositor("labwc");
  ExpectHeldAndNamed("labwc", "likely foot (labwc, HOME/config/labwc/rc.xml line 3)",
                     "likely kitty (labwc, HOME/config/labwc/rc.xml line 4)", [&] {
                       Write("config/labwc/rc.xml",
                             keybinds +
                                 "  <keybind key=\"W-u\"><action name=\"Execute\" command=\"kitty\" /></keybind>\n"
                                 "</keyboard></labwc_config>\n");
                     });
}

TEST_F(WaylandCompositorsIntegration, Wayfire) {
  const std::string ini = "[command]\nbinding_term = <super> KEY_T\ncommand_term = foot\n";
  Write("config/wayfire.ini", ini);
  StartCompositor("wayfire");
  ExpectHeldAndNamed("Wayfire", "likely foot (Wayfire, HOME/config/wayfire.ini line 2)",
                     "likely kitty (Wayfire, HOME/config/wayfire.ini line 4)", [&] {
                       Write("config/wayfire.ini", ini + "binding_kitty = <super> KEY_U\ncommand_kitty = kitty\n");
                     });
}

TEST_F(WaylandCompositorsIntegration, Niri) {
  // config.kdl includes binds.kdl, which does not exist yet; the change creates it, so watch must
  // follow the include to a file that appears later.
  Write("config/niri/config.kdl", "include \"binds.kdl\"\nbinds {\n    Mod+T { spawn \"foot\"; }\n}\n");
  StartCompositor("niri");
  ExpectHeldAndNamed("niri", "likely foot (niri, HOME/config/niri/config.kdl line 3)",
                     "likely kitty (niri, HOME/config/niri/binds.kdl line 1)",
                     [&] { Write("config/niri/binds.kdl", "binds { Mod+U { spawn \"kitty\"; } }\n"); });
}

TEST_F(WaylandCompositorsIntegration, Cosmic) {
  // The T binding is in the defaults file under data, and the U binding goes into the custom file
  // under config, so both locations are read.
  const std::string folder = "cosmic/com.system76.CosmicSettings.Shortcuts/v1/";
  Write("data/" + folder + "defaults", "{\n    (modifiers: [Super], key: \"t\"): Spawn(\"foot\"),\n}\n");
  StartCompositor("cosmic-comp");
  ExpectHeldAndNamed("COSMIC", "likely foot (COSMIC, HOME/data/" + folder + "defaults line 2)",
                     "likely kitty (COSMIC, HOME/config/" + folder + "custom line 1)", [&] {
                       Write("config/" + folder + "custom", "{ (modifiers: [Super], key: \"u\"): Spawn(\"kitty\") }\n");
                     });
}

TEST_F(WaylandCompositorsIntegration, GnomeGlobalShortcuts) {
  const std::string gsettings = testing::FindOnPath("gsettings");
  const std::string compiler = testing::FindOnPath("glib-compile-schemas");
  // The test cannot run without both tools, so it fails here instead of later.
  ASSERT_FALSE(gsettings.empty() || compiler.empty()) << "gsettings and glib-compile-schemas (package libglib2.0-bin)";
  Write("schemas/org.gnome.settings-daemon.global-shortcuts.gschema.xml", GlobalShortcutsSchemas);
  // Compiling writes the binary schema file into the same folder that GSETTINGS_SCHEMA_DIR points
  // to.
  const testing::TProcessResult compiled = testing::RunProcess({compiler, Home.Text("schemas")});
  ASSERT_EQ(compiled.ExitCode, 0) << compiled.Err;
  // The keyfile backend keeps settings in a plain file rather than a settings daemon, and the
  // schema dir makes gsettings and quorvel-cli use only the schemas compiled here.
  Extra = {{"GSETTINGS_BACKEND", "keyfile"}, {"GSETTINGS_SCHEMA_DIR", Home.Text("schemas")}};
  const auto set = [&](const std::string& schema, const std::string& key, const std::string& value) {
    const testing::TProcessResult r = testing::RunProcess({gsettings, "set", schema, key, value}, Session());
    // A failure here returns from the lambda only, so the test body keeps going after it.
    ASSERT_EQ(r.ExitCode, 0) << schema << " " << key << ": " << r.Err;
  };
  const std::string recorder = std::string("org.gnome.settings-daemon.global-shortcuts.application:") + RecorderPath;
  set("org.gnome.settings-daemon.global-shortcuts", "applications", "['org.example.Recorder']");
  // One shortcut entry: its id, and a dict of variants holding the key list and a description that
  // should appear in the owner text.
  const std::string record = "('record', {'shortcuts': <['<Super>t']>, 'description': <'foot'>})";
  set(recorder, "shortcuts", "[" + record + "]");
  StartCompositor("gnome-shell");
  const std::string place = "(GNOME global shortcuts, " + recorder + " shortcuts)";
  ExpectHeldAndNamed("GNOME global shortcuts", "likely org.example.Recorder: foot " + place,
                     "likely org.example.Recorder: kitty " + place, [&] {
                       set(recorder, "shortcuts",
                           "[" + record + ", ('other', {'shortcuts': <['<Super>u']>, 'description': <'kitty'>})]");
                     });
}

// KWin takes Meta alone for Plasma's launcher: declared, held by a running
// KWin, and no combination of a key the probe tests.
TEST_F(WaylandCompositorsIntegration, KwinModifierOnlyShortcuts) {
  // Only the Alt entry is declared in the file; the expected list also has LWin and RWin for
  // plasmashell, which quorvel-cli reports without any file entry for them.
  Write("config/kwinrc", "[ModifierOnlyShortcuts]\nAlt=org.kde.krunner,/App,,toggleDisplay\n");
  StartCompositor("kwin_wayland");
  EXPECT_EQ(FoundSources(), std::vector<std::string>{"KWin modifier-only shortcuts"});
  const testing::TProcessResult owners = Cli({"owners", "--format", "json"});
  ASSERT_EQ(owners.ExitCode, 0) << owners.Err;
  std::vector<std::string> declared;
  // Unlike FoundSources, this parse throws on invalid output, which fails the test.
  const json document = json::parse(owners.Out);
  for (const json& binding : document["bindings"]) {
    // Every declared binding must name the running kwin_wayland as its holder.
    EXPECT_EQ(binding["holder"], "kwin_wayland");
    EXPECT_EQ(binding["running"], true);
    declared.push_back(binding["combination"].get<std::string>() + " " + binding["program"].get<std::string>());
  }
  EXPECT_EQ(declared,
            (std::vector<std::string>{"LWin activateLauncherMenu (org.kde.plasmashell)",
                                      "RWin activateLauncherMenu (org.kde.plasmashell)",
                                      "LAlt toggleDisplay (org.kde.krunner)", "RAlt toggleDisplay (org.kde.krunner)"}));
  // Even with every chord and group tested, modifier-only bindings must not count as active
  // combinations.
  const testing::TProcessResult all = Cli({"test", "--chords", "all", "--groups", "all", "--format", "json"});
  ASSERT_EQ(all.ExitCode, 0) << all.Err;
  EXPECT_EQ(json::parse(all.Out)["totals"]["active"], 0);
}

}  // namespace
}  // namespace qv
