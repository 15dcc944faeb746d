// The desktop's own shortcut registry, for real. KDE's global shortcut service
// (kglobalaccel5) runs on a session bus of the test's own, and the test
// registers actions with it over D-Bus as a KDE program does: on the private
// X display the service grabs their keys, and quorvel-cli finds them held and
// names them; started without X, as under Wayland, it grabs nothing, and on a
// Wayland session quorvel-cli still shows them held and named. GNOME's
// keybindings are read from a settings file in a home folder of the test's
// own, with the schemas that the system has installed.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv {
namespace {

using nlohmann::json;

constexpr const char* KdeServiceBinary = "/usr/bin/kglobalaccel5";
constexpr const char* KdeSource = "KDE shortcut service";
// Qt's modifier bits of a key code.
constexpr int QtShift = 0x02000000, QtCtrl = 0x04000000, QtAlt = 0x08000000, QtMeta = 0x10000000;
constexpr int QtKeyF7 = 0x01000036;

struct TAction {
  std::string Id;
  std::string Name;
  std::vector<int> Keys;
  std::vector<std::string> Combinations;  // as check takes them
};

// One action with two shortcuts, one with a single shortcut.
const std::vector<TAction> Actions = {
    {"test-action", "Test Action", {QtCtrl | QtAlt | 'Y', QtMeta | QtKeyF7}, {"Alt+Ctrl+Y", "Win+F7"}},
    {"other-action", "Other Action", {QtShift | QtMeta | 'K'}, {"Shift+Win+K"}},
};

// The line of info's text that names the sources found.
std::string FoundLine(const std::string& info) {
  const std::size_t start = info.find("Owner sources found:");
  if (start == std::string::npos) return info;
  return info.substr(start, info.find('\n', start) - start);
}

// The row of a combination in check's json, found by modifiers and key code.
const json* RowOf(const json& result, const std::string& modifiers, int keyCode) {
  for (const json& row : result["rows"]) {
    if (row["modifiers"] == modifiers && row["keyCode"] == keyCode) return &row;
  }
  return nullptr;
}

// The owner that the KDE service declares for a row, or null.
const json* ServiceOwner(const json& row) {
  if (!row.contains("owners")) return nullptr;
  for (const json& owner : row["owners"]) {
    if (owner["source"] == KdeSource) return &owner;
  }
  return nullptr;
}

class KdeServiceIntegration : public testing::TPrivateXServerTest {
 protected:
  void SetUp() override {
    TPrivateXServerTest::SetUp();
    for (const char* program : {"dbus-run-session", "gdbus"}) {
      FPaths[program] = testing::FindOnPath(program);
      ASSERT_FALSE(FPaths[program].empty()) << program << " is not installed (scripts/deps.sh installs it)";
    }
    ASSERT_EQ(access(KdeServiceBinary, X_OK), 0) << KdeServiceBinary << " is missing (package libkf5globalaccel-bin)";
    std::filesystem::create_directories(Home / "config");
    std::filesystem::create_directories(Home / "data");
    std::filesystem::create_directory(Home / "runtime");
    std::filesystem::permissions(Home / "runtime", std::filesystem::perms::owner_all);
    StartBus();
  }

  void TearDown() override {
    FService.reset();
    // The bus ends with the program it runs, which waits for this file to go.
    std::filesystem::remove(Home / "bus-running");
    if (FBus && FBus->WaitForExit(10000) == -1) ADD_FAILURE() << "the session bus did not end";
    FBus.reset();
    TPrivateXServerTest::TearDown();
  }

  // A session bus of the test's own, for as long as the test runs (and no
  // longer than this process).
  void StartBus() {
    testing::WriteBytes(Home / "bus-running", "");
    FBus = std::make_unique<testing::TBackgroundProcess>(
        std::vector<std::string>{FPaths["dbus-run-session"], "--", "sh", "-c",
                                 "echo \"$DBUS_SESSION_BUS_ADDRESS\"; "
                                 "while [ -e \"$0\" ] && kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done",
                                 Home.Text("bus-running"), std::to_string(getpid())},
        Session());
    ASSERT_TRUE(FBus->WaitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }))
        << FBus->Output();
    const std::string out = FBus->StandardOutput();
    FAddress = out.substr(0, out.find('\n'));
    ASSERT_EQ(FAddress.rfind("unix:", 0), 0u) << out;
  }

  // A home, configuration and runtime folder of the test's own; no GNOME
  // settings (their schemas are not found), so only the KDE service declares.
  testing::TEnvironment Session() const {
    return {{"DISPLAY", Display()},
            {"HOME", Home.Text("")},
            {"XDG_CONFIG_HOME", Home.Text("config")},
            {"XDG_DATA_HOME", Home.Text("data")},
            {"XDG_RUNTIME_DIR", Home.Text("runtime")},
            {"DBUS_SESSION_BUS_ADDRESS", FAddress},
            {"GSETTINGS_BACKEND", ""},
            {"QUORVEL_NULL_PROBE", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""}};
  }

  testing::TProcessResult Cli(std::vector<std::string> args, const std::string& wayland = "") const {
    testing::TEnvironment environment = Session();
    environment["XDG_DATA_DIRS"] = Home.Text("data");
    // Not the service's: it saves its shortcuts there too, for KDE's file reader.
    environment["XDG_CONFIG_HOME"] = Home.Text("cli-config");
    environment["WAYLAND_DISPLAY"] = wayland;
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, environment);
  }

  bool ServiceFound() const {
    const json info = json::parse(Cli({"info", "--format", "json"}).Out, nullptr, false);
    if (!info.is_object()) return false;
    for (const json& source : info["ownerSources"]) {
      if (source["name"] == KdeSource) return source["found"].get<bool>();
    }
    ADD_FAILURE() << "info names no " << KdeSource << ": " << info.dump();
    return false;
  }

  // Starts kglobalaccel5; with `withoutX` on Qt's display-less platform, where
  // it grabs no key (as under Wayland, where the compositor takes them).
  void StartService(bool withoutX) {
    testing::TEnvironment environment = Session();
    if (withoutX) {
      environment["QT_QPA_PLATFORM"] = "offscreen";
      environment["DISPLAY"] = "";
    }
    FService = std::make_unique<testing::TBackgroundProcess>(std::vector<std::string>{KdeServiceBinary}, environment);
    ASSERT_TRUE(FService->Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ServiceFound()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the service did not come up: " << FService->Output();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  void Gdbus(const std::string& method, const std::vector<std::string>& args) const {
    std::vector<std::string> call = {FPaths.at("gdbus"),
                                     "call",
                                     "--session",
                                     "--dest",
                                     "org.kde.kglobalaccel",
                                     "--object-path",
                                     "/kglobalaccel",
                                     "--method",
                                     "org.kde.KGlobalAccel." + method};
    call.insert(call.end(), args.begin(), args.end());
    const testing::TProcessResult r = testing::RunProcess(call, Session());
    ASSERT_EQ(r.ExitCode, 0) << method << ": " << r.Err;
  }

  // As a KDE program registers its global shortcuts: the action, then its
  // keys (flags: 2 the action is present, 4 these keys and not saved ones).
  void RegisterActions() const {
    for (const TAction& action : Actions) {
      const std::string id = "['quorvel-test', '" + action.Id + "', 'Test Component', '" + action.Name + "']";
      std::string keys;
      for (const int key : action.Keys) keys += (keys.empty() ? "" : ", ") + std::to_string(key);
      Gdbus("doRegister", {id});
      Gdbus("setShortcut", {id, "[" + keys + "]", "6"});
    }
  }

  std::vector<std::string> CheckArgs() const {
    std::vector<std::string> args = {"check", "--format", "json"};
    for (const TAction& action : Actions) {
      args.insert(args.end(), action.Combinations.begin(), action.Combinations.end());
    }
    args.push_back("Alt+Win+Z");
    return args;
  }

  // Each registered combination held and named after its action; the one
  // more that nothing binds, free.
  void ExpectHeldAndNamed(const json& result) const {
    ASSERT_TRUE(result.is_object());
    const std::vector<std::pair<std::string, int>> where = {{"Alt+Ctrl", 'Y'}, {"Win", 0x76}, {"Shift+Win", 'K'}};
    const std::vector<std::string> programs = {"Test Component: Test Action", "Test Component: Test Action",
                                               "Test Component: Other Action"};
    for (std::size_t i = 0; i < where.size(); ++i) {
      const json* row = RowOf(result, where[i].first, where[i].second);
      ASSERT_NE(row, nullptr) << where[i].first << " " << result.dump();
      EXPECT_EQ((*row)["active"], true) << row->dump();
      const json* owner = ServiceOwner(*row);
      ASSERT_NE(owner, nullptr) << row->dump();
      EXPECT_EQ((*owner)["program"], programs[i]);
      EXPECT_EQ((*owner)["holder"], "kglobalaccel");
      EXPECT_EQ((*owner)["running"], true);
    }
    const json* free = RowOf(result, "Alt+Win", 'Z');
    ASSERT_NE(free, nullptr);
    EXPECT_EQ((*free)["active"], false);
    EXPECT_FALSE(free->contains("owners"));
  }

  testing::TTempFolder Home;
  std::map<std::string, std::string> FPaths;
  std::string FAddress;
  std::unique_ptr<testing::TBackgroundProcess> FBus;
  std::unique_ptr<testing::TBackgroundProcess> FService;
};

TEST_F(KdeServiceIntegration, OnX11TheServicesGrabsAreHeldAndNamed) {
  // Asking after the service must not start it: the bus could.
  EXPECT_FALSE(ServiceFound());
  EXPECT_FALSE(ServiceFound()) << "reading the registry started the service";

  StartService(/*withoutX=*/false);
  RegisterActions();
  // The service grabs the keys a moment after it took them.
  json result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    const testing::TProcessResult run = Cli(CheckArgs());
    result = json::parse(run.Out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << run.Err;
    if (result["totals"]["active"] == 3) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "not grabbed: " << result.dump() << FService->Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ExpectHeldAndNamed(result);

  const testing::TProcessResult owners = Cli({"owners", "--format", "json"});
  ASSERT_EQ(owners.ExitCode, 0) << owners.Err;
  const json listed = json::parse(owners.Out);
  int declared = 0;
  for (const json& binding : listed["bindings"]) {
    if (binding["source"] == KdeSource) ++declared;
  }
  EXPECT_EQ(declared, 3) << owners.Out;

  EXPECT_EQ(FoundLine(Cli({"info"}).Out), "Owner sources found:  KDE shortcut service");
}

TEST_F(KdeServiceIntegration, OnWaylandWhatTheServiceBindsIsHeldAndNamed) {
  StartService(/*withoutX=*/true);
  RegisterActions();

  const testing::TProcessResult wayland = Cli(CheckArgs(), "wayland-quorvel-test");
  EXPECT_EQ(wayland.ExitCode, 1) << wayland.Err;
  ExpectHeldAndNamed(json::parse(wayland.Out, nullptr, false));
  EXPECT_NE(wayland.Err.find("(KDE shortcut service); other programs' hotkeys outside X11 cannot be seen"),
            std::string::npos)
      << wayland.Err;

  // Of all 2000 combinations, exactly what the service binds.
  const testing::TProcessResult all =
      Cli({"test", "--chords", "all", "--groups", "all", "--format", "json"}, "wayland-quorvel-test");
  ASSERT_EQ(all.ExitCode, 0) << all.Err;
  EXPECT_EQ(json::parse(all.Out)["totals"]["active"], 3);

  // On X11 the probe alone decides: nothing grabbed, nothing held; the
  // registry still names who declared it.
  const testing::TProcessResult x11 = Cli({"check", "Alt+Ctrl+Y"});
  EXPECT_EQ(x11.ExitCode, 0) << x11.Err;
  EXPECT_EQ(x11.Out,
            "Alt+Ctrl+Y: free; declared for Test Component: Test Action (KDE shortcut service), but kglobalaccel runs "
            "and did not get it\n");
}

// GNOME's settings through GSettings' key-file back end in a home of the test's own.
class GnomeSettingsIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    FGsettings = testing::FindOnPath("gsettings");
    ASSERT_FALSE(FGsettings.empty()) << "gsettings is not installed (package libglib2.0-bin)";
    std::filesystem::create_directories(Home / "config");
    std::filesystem::create_directories(Home / "empty");
  }

  testing::TEnvironment Environment() const {
    return {{"HOME", Home.Text("")},
            {"XDG_CONFIG_HOME", Home.Text("config")},
            {"XDG_DATA_HOME", Home.Text("empty")},
            {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
            {"GSETTINGS_BACKEND", "keyfile"},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            {"XDG_RUNTIME_DIR", ""},
            {"LC_ALL", "C.UTF-8"},
            {"LANGUAGE", ""}};
  }

  void Set(const std::string& schema, const std::string& key, const std::string& value) const {
    const testing::TProcessResult r = testing::RunProcess({FGsettings, "set", schema, key, value}, Environment());
    ASSERT_EQ(r.ExitCode, 0) << schema << " " << key << ": " << r.Err
                             << " (packages gsettings-desktop-schemas and gnome-settings-daemon-common)";
  }

  testing::TProcessResult Cli(std::vector<std::string> args, testing::TEnvironment environment) const {
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, environment);
  }

  testing::TTempFolder Home;
  std::string FGsettings;
};

TEST_F(GnomeSettingsIntegration, BindingsAreFoundWithSchemaAndKey) {
  const std::string media = "org.gnome.settings-daemon.plugins.media-keys";
  const std::string path = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
  const std::string custom = media + ".custom-keybinding:" + path;
  Set("org.gnome.desktop.wm.keybindings", "switch-to-workspace-1", "['<Super>F9', '<Primary><Alt>1']");
  Set("org.gnome.desktop.wm.keybindings", "switch-to-workspace-2", "['<Super', 'disabled']");
  Set(media, "custom-keybindings", "['" + path + "']");
  Set(custom, "name", "Test terminal");
  Set(custom, "command", "xterm -title test");
  Set(custom, "binding", "<Shift><Control>F1");

  const testing::TProcessResult owners = Cli({"owners", "--format", "json"}, Environment());
  ASSERT_EQ(owners.ExitCode, 0) << owners.Err;
  const json result = json::parse(owners.Out);
  struct TExpected {
    std::string Modifiers;
    int KeyCode;
    std::string Program, File, Holder;
  };
  const std::string workspace = "org.gnome.desktop.wm.keybindings switch-to-workspace-1";
  const std::vector<TExpected> expected = {
      {"Win", 0x78, "Switch to workspace 1", workspace, "gnome-shell"},
      {"Alt+Ctrl", '1', "Switch to workspace 1", workspace, "gnome-shell"},
      {"Ctrl+Shift", 0x70, "Test terminal", custom + " binding", "gsd-media-keys"},
  };
  for (const TExpected& e : expected) {
    const json* found = nullptr;
    for (const json& binding : result["bindings"]) {
      if (binding["modifiers"] == e.Modifiers && binding["keyCode"] == e.KeyCode && binding["file"] == e.File) {
        found = &binding;
      }
    }
    ASSERT_NE(found, nullptr) << e.Modifiers << " " << e.KeyCode << " " << e.File << "\n" << owners.Out;
    EXPECT_EQ((*found)["source"], "GNOME settings");
    EXPECT_EQ((*found)["program"], e.Program);
    EXPECT_EQ((*found)["holder"], e.Holder);
    EXPECT_EQ((*found)["running"], false);
  }
  // The default that the test replaced is gone.
  for (const json& binding : result["bindings"]) {
    EXPECT_FALSE(binding["file"] == workspace && binding["keyCode"] == 0x24) << binding.dump();
  }
  const std::string note =
      "org.gnome.desktop.wm.keybindings switch-to-workspace-2: <Super: a modifier without its "
      "closing bracket; skipped";
  EXPECT_NE(std::find(result["notes"].begin(), result["notes"].end(), note), result["notes"].end()) << owners.Out;

  EXPECT_EQ(FoundLine(Cli({"info"}, Environment()).Out), "Owner sources found:  GNOME settings");

  // Without the schemas there are no GNOME settings: absent, and no error.
  testing::TEnvironment withoutSchemas = Environment();
  withoutSchemas["XDG_DATA_DIRS"] = Home.Text("empty");
  const testing::TProcessResult absent = Cli({"info", "--format", "json"}, withoutSchemas);
  ASSERT_EQ(absent.ExitCode, 0) << absent.Err;
  const json sources = json::parse(absent.Out)["ownerSources"];
  EXPECT_NE(std::find(sources.begin(), sources.end(), json{{"name", "GNOME settings"}, {"found", false}}),
            sources.end())
      << absent.Out;
}

// GIO is loaded only by a run that has a registry to ask: most runs have none,
// and linking it cost every run of the command line several milliseconds.
TEST_F(GnomeSettingsIntegration, GioIsLoadedOnlyWhereThereIsARegistryToAsk) {
  // The dynamic loader names every library it loads.
  const auto loadsGio = [this](testing::TEnvironment environment) {
    environment["LD_DEBUG"] = "files";
    const testing::TProcessResult r = Cli({"info"}, environment);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Err.find("libgio-2.0") != std::string::npos;
  };
  testing::TEnvironment noRegistry = Environment();
  noRegistry["GSETTINGS_BACKEND"] = "";
  EXPECT_FALSE(loadsGio(noRegistry));
  EXPECT_TRUE(loadsGio(Environment()));

  // A session bus that is named but cannot be reached is no bus: no KDE service, no error.
  testing::TEnvironment deadBus = noRegistry;
  deadBus["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + Home.Text("no-bus-here");
  const testing::TProcessResult info = Cli({"info", "--format", "json"}, deadBus);
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  const json sources = json::parse(info.Out)["ownerSources"];
  EXPECT_NE(std::find(sources.begin(), sources.end(), json{{"name", "KDE shortcut service"}, {"found", false}}),
            sources.end())
      << info.Out;
}

}  // namespace
}  // namespace qv
