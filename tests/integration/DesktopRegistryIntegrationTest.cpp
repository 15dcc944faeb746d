// The desktop's own shortcut registry, for real. KDE's global shortcut service
// (kglobalaccel5) runs on a session bus of the test's own, and the test
// registers actions with it over D-Bus as a KDE program does: on the private
// X display the service grabs their keys, and quorvel-cli finds them held and
// names them; started without X, as under Wayland, it grabs nothing, and on a
// Wayland session quorvel-cli still shows them held and named. GNOME's
// keybindings are read from a settings file in a home folder of the test's
// own, with the schemas that the system has installed; Cinnamon's and MATE's
// from schemas that the test compiles into a folder of its own (the real
// defaults), their custom keybindings from a settings file, and MATE's, which
// only dconf lists, from a dconf of the test's own on a session bus of its own.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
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

// A session bus of the test's own, from Start until it is destroyed (and no
// longer than this process); its flag file lives in the test's home.
class TSessionBus {
 public:
  explicit TSessionBus(const testing::TTempFolder& home) : FHome(home) {}
  ~TSessionBus() {
    if (!FBus) return;
    // The bus ends with the program it runs, which waits for this file to go.
    std::filesystem::remove(FHome / "bus-running");
    if (FBus->WaitForExit(10000) == -1) ADD_FAILURE() << "the session bus did not end";
  }

  void Start(const testing::TEnvironment& environment) {
    const std::string launcher = testing::FindOnPath("dbus-run-session");
    ASSERT_FALSE(launcher.empty()) << "dbus-run-session is not installed (scripts/deps.sh installs it)";
    testing::WriteBytes(FHome / "bus-running", "");
    FBus = std::make_unique<testing::TBackgroundProcess>(
        std::vector<std::string>{launcher, "--", "sh", "-c",
                                 "echo \"$DBUS_SESSION_BUS_ADDRESS\"; "
                                 "while [ -e \"$0\" ] && kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done",
                                 FHome.Text("bus-running"), std::to_string(getpid())},
        environment);
    ASSERT_TRUE(FBus->WaitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }))
        << FBus->Output();
    const std::string out = FBus->StandardOutput();
    FAddress = out.substr(0, out.find('\n'));
    ASSERT_EQ(FAddress.rfind("unix:", 0), 0u) << out;
  }

  const std::string& Address() const { return FAddress; }

 private:
  const testing::TTempFolder& FHome;
  std::unique_ptr<testing::TBackgroundProcess> FBus;
  std::string FAddress;
};

class KdeServiceIntegration : public testing::TPrivateXServerTest {
 protected:
  void SetUp() override {
    TPrivateXServerTest::SetUp();
    FGdbus = testing::FindOnPath("gdbus");
    ASSERT_FALSE(FGdbus.empty()) << "gdbus is not installed (scripts/deps.sh installs it)";
    ASSERT_EQ(access(KdeServiceBinary, X_OK), 0) << KdeServiceBinary << " is missing (package libkf5globalaccel-bin)";
    std::filesystem::create_directories(Home / "config");
    std::filesystem::create_directories(Home / "data");
    std::filesystem::create_directory(Home / "runtime");
    std::filesystem::permissions(Home / "runtime", std::filesystem::perms::owner_all);
    StartBus();
  }

  void TearDown() override {
    FService.reset();
    FBus.reset();
    TPrivateXServerTest::TearDown();
  }

  void StartBus() {
    FBus = std::make_unique<TSessionBus>(Home);
    FBus->Start(Session());
  }

  // A home, configuration and runtime folder of the test's own; no GNOME
  // settings (their schemas are not found), so only the KDE service declares.
  testing::TEnvironment Session() const {
    return {{"DISPLAY", Display()},
            {"HOME", Home.Text("")},
            {"XDG_CONFIG_HOME", Home.Text("config")},
            {"XDG_DATA_HOME", Home.Text("data")},
            {"XDG_RUNTIME_DIR", Home.Text("runtime")},
            {"DBUS_SESSION_BUS_ADDRESS", FBus ? FBus->Address() : ""},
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
    std::vector<std::string> call = {FGdbus,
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
  std::string FGdbus;
  std::unique_ptr<TSessionBus> FBus;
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
  // The window manager's bindings are held by whichever of GNOME Shell and the
  // window managers built on mutter runs (the machine may run one), else
  // named for gnome-shell.
  const std::string windowManager = "gnome-shell, mutter, budgie-wm or gala";
  const std::vector<TExpected> expected = {
      {"Win", 0x78, "Switch to workspace 1", workspace, windowManager},
      {"Alt+Ctrl", '1', "Switch to workspace 1", workspace, windowManager},
      {"Ctrl+Shift", 0x70, "Test terminal", custom + " binding", "gsd-media-keys"},
  };
  const auto holderIs = [](const json& binding, const std::string& expected) {
    const std::string holder = binding["holder"];
    if (expected.find(',') == std::string::npos) return holder == expected && binding["running"] == false;
    return expected.find(holder) != std::string::npos && (holder != "gnome-shell" || binding["running"] == false);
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
    EXPECT_TRUE(holderIs(*found, e.Holder)) << found->dump();
  }
  // The default that the test replaced is gone.
  for (const json& binding : result["bindings"]) {
    EXPECT_FALSE(binding["file"] == workspace && binding["keyCode"] == 0x24) << binding.dump();
    if (binding["file"] == workspace) {
      EXPECT_EQ(binding["perWindow"], false) << binding.dump();
    }
  }
  // mutter takes "close" on each window's frame, not on the whole screen.
  const json* close = nullptr;
  for (const json& binding : result["bindings"]) {
    if (binding["file"] == "org.gnome.desktop.wm.keybindings close" && binding["keyCode"] == 0x73) close = &binding;
  }
  ASSERT_NE(close, nullptr) << "the default <Alt>F4\n" << owners.Out;
  EXPECT_EQ((*close)["modifiers"], "Alt");
  EXPECT_TRUE(holderIs(*close, windowManager)) << close->dump();
  EXPECT_EQ((*close)["perWindow"], true);
  const std::string note =
      "org.gnome.desktop.wm.keybindings switch-to-workspace-2: <Super: a modifier without its "
      "closing bracket; skipped";
  EXPECT_NE(std::find(result["notes"].begin(), result["notes"].end(), note), result["notes"].end()) << owners.Out;
  // The list of the custom keybindings' paths is no keybinding of its own.
  for (const json& listed : result["notes"]) {
    EXPECT_EQ(listed.get<std::string>().find(media + " custom-keybindings"), std::string::npos) << listed.dump();
  }
  for (const json& binding : result["bindings"]) {
    EXPECT_NE(binding["file"], media + " custom-keybindings") << binding.dump();
  }

  // Other desktops' schemas may be installed beside GNOME's; KDE's service is not there.
  const std::string found = FoundLine(Cli({"info"}, Environment()).Out);
  EXPECT_EQ(found.rfind("Owner sources found:  GNOME settings", 0), 0u) << found;
  EXPECT_EQ(found.find("KDE"), std::string::npos) << found;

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

// Cinnamon's and MATE's keybindings from their schemas, compiled into a folder
// of the test's own: the schemas' own defaults, with who takes each binding
// and which of them the window manager takes on each window. The test carries
// a few keys of the real schemas, exactly as the desktops install them
// (fixtures/schemas); QV_TEST_REAL_SCHEMAS names a folder of the real schema
// files (/usr/share/glib-2.0/schemas of a system with Cinnamon and MATE, or
// the packages unpacked) to compile instead.
class DesktopSchemasIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    FGsettings = testing::FindOnPath("gsettings");
    ASSERT_FALSE(FGsettings.empty()) << "gsettings is not installed (package libglib2.0-bin)";
    const std::string compiler = testing::FindOnPath("glib-compile-schemas");
    ASSERT_FALSE(compiler.empty()) << "glib-compile-schemas is not installed (package libglib2.0-bin)";
    for (const char* folder : {"config", "empty", "schemas", "bin", "runtime"}) {
      std::filesystem::create_directories(Home / folder);
    }
    std::filesystem::permissions(Home / "runtime", std::filesystem::perms::owner_all);
    const char* real = std::getenv("QV_TEST_REAL_SCHEMAS");
    const std::filesystem::path from = real && *real
                                           ? std::filesystem::path(real)
                                           : std::filesystem::path(testing::ExecutableDir() + "schema-fixtures");
    int copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      const bool wanted = (name.ends_with(".gschema.xml") || name.ends_with(".enums.xml")) &&
                          (name.find("cinnamon") != std::string::npos || name.find("mate") != std::string::npos);
      if (!wanted) continue;
      std::filesystem::copy_file(entry.path(), Home / "schemas" / name);
      ++copied;
    }
    ASSERT_GT(copied, 0) << "no schemas in " << from;
    const testing::TProcessResult compiled = testing::RunProcess({compiler, "--strict", Home.Text("schemas")});
    ASSERT_EQ(compiled.ExitCode, 0) << compiled.Err;
  }

  // Only the test's schemas, none of the system's; settings in memory (the
  // schemas' defaults) unless told otherwise. The null probe finds `held` held.
  testing::TEnvironment Environment(const std::string& backend = "memory", const std::string& held = " ") const {
    return {{"HOME", Home.Text("")},
            {"XDG_CONFIG_HOME", Home.Text("config")},
            {"XDG_DATA_HOME", Home.Text("empty")},
            {"XDG_DATA_DIRS", Home.Text("empty")},
            {"XDG_RUNTIME_DIR", Home.Text("runtime")},
            {"GSETTINGS_SCHEMA_DIR", Home.Text("schemas")},
            {"GSETTINGS_BACKEND", backend},
            {"DBUS_SESSION_BUS_ADDRESS", FBus ? FBus->Address() : ""},
            {"QUORVEL_NULL_PROBE", held},
            {"WAYLAND_DISPLAY", ""},
            {"LC_ALL", "C.UTF-8"},
            {"LANGUAGE", ""}};
  }

  void Set(const testing::TEnvironment& environment, const std::string& schema, const std::string& key,
           const std::string& value) const {
    const testing::TProcessResult r = testing::RunProcess({FGsettings, "set", schema, key, value}, environment);
    ASSERT_EQ(r.ExitCode, 0) << schema << " " << key << ": " << r.Err;
  }

  testing::TProcessResult Cli(std::vector<std::string> args, const testing::TEnvironment& environment) const {
    args.insert(args.begin(), testing::BuildExecutable("quorvel-cli"));
    return testing::RunProcess(args, environment);
  }

  json Owners(const testing::TEnvironment& environment) const {
    const testing::TProcessResult owners = Cli({"owners", "--format", "json"}, environment);
    EXPECT_EQ(owners.ExitCode, 0) << owners.Err;
    return json::parse(owners.Out, nullptr, false);
  }

  // A process of the given name that runs until the test ends, as a desktop's
  // program would (a copy of sleep under that name).
  void Runs(const std::string& program) {
    const std::filesystem::path copy = Home / "bin" / program;
    std::filesystem::copy_file(testing::FindOnPath("sleep"), copy);
    FPrograms.push_back(std::make_unique<testing::TBackgroundProcess>(std::vector<std::string>{copy.string(), "600"}));
    ASSERT_TRUE(FPrograms.back()->Started()) << program;
  }

  struct TExpected {
    std::string Modifiers;
    int KeyCode;
    std::string File, Program;
    // "cinnamon|muffin": whichever of them runs (a machine that runs tests may
    // run a real window manager), else the first.
    std::string Holder;
    bool PerWindow;
  };

  // Each expected binding is there, once, as expected.
  static void ExpectBindings(const json& result, const std::vector<TExpected>& expected) {
    ASSERT_TRUE(result.is_object());
    for (const TExpected& e : expected) {
      int found = 0;
      for (const json& binding : result["bindings"]) {
        if (binding["file"] != e.File || binding["keyCode"] != e.KeyCode || binding["modifiers"] != e.Modifiers) {
          continue;
        }
        ++found;
        EXPECT_EQ(binding["program"], e.Program) << e.File;
        EXPECT_NE(("|" + e.Holder + "|").find("|" + binding["holder"].get<std::string>() + "|"), std::string::npos)
            << e.File << ": " << binding.dump();
        EXPECT_EQ(binding["perWindow"], e.PerWindow) << e.File;
      }
      EXPECT_EQ(found, 1) << e.Modifiers << " " << e.KeyCode << " " << e.File << "\n" << result.dump(1);
    }
  }

  // The real schemas' keys that the probe does not test give notes; none may
  // be about these.
  static void ExpectNoNoteAbout(const json& result, const std::string& word) {
    for (const json& note : result["notes"]) {
      EXPECT_EQ(note.get<std::string>().find(word), std::string::npos) << note.dump();
    }
  }

  static bool HasFile(const json& result, const std::string& file) {
    return std::any_of(result["bindings"].begin(), result["bindings"].end(),
                       [&](const json& binding) { return binding["file"] == file; });
  }

  testing::TTempFolder Home;
  std::string FGsettings;
  std::unique_ptr<TSessionBus> FBus;
  std::vector<std::unique_ptr<testing::TBackgroundProcess>> FPrograms;
};

TEST_F(DesktopSchemasIntegration, TheSchemasDefaultsAreDeclaredWithWhoTakesThem) {
  const json result = Owners(Environment());
  const std::string cinnamonWm = "org.cinnamon.desktop.keybindings.wm ";
  const std::string marco = "org.mate.Marco.global-keybindings ";
  const std::string marcoWindow = "org.mate.Marco.window-keybindings ";
  ExpectBindings(
      result,
      {
          {"Alt+Ctrl", 0x25, cinnamonWm + "switch-to-workspace-left", "Switch to workspace left", "cinnamon|muffin",
           false},
          {"Win", 0x25, cinnamonWm + "push-tile-left", "push-tile-left", "cinnamon|muffin", true},
          {"Alt", 0x73, cinnamonWm + "close", "Close window", "cinnamon|muffin", true},
          {"Win", 'L', "org.cinnamon.desktop.keybindings looking-glass-keybinding",
           "Keybinding for toggling the looking glass", "cinnamon", false},
          {"Alt+Ctrl", 'T', "org.cinnamon.desktop.keybindings.media-keys terminal", "Launch terminal", "cinnamon",
           false},
          {"Alt", 0x71, marco + "panel-run-dialog", "Show the panel's \"Run Application\" dialog box", "marco", false},
          {"Alt+Ctrl", 0x25, marco + "switch-to-workspace-left",
           "Switch to workspace on the left of the current workspace", "marco", false},
          {"Alt", 0x73, marcoWindow + "close", "Close window", "marco", true},
          {"Alt", 0x79, marcoWindow + "toggle-maximized", "Toggle maximization state", "marco", true},
          {"(no modifier)", 0xAD, "org.mate.SettingsDaemon.plugins.media-keys volume-mute", "Volume mute",
           "mate-settings-daemon", false},
      });
  // "disabled" is no binding; neither are the keys of other types.
  EXPECT_FALSE(HasFile(result, marco + "run-command-terminal"));
  EXPECT_FALSE(HasFile(result, "org.mate.SettingsDaemon.plugins.media-keys active"));
  EXPECT_FALSE(HasFile(result, "org.mate.SettingsDaemon.plugins.media-keys volume-step"));
  EXPECT_FALSE(HasFile(result, "org.cinnamon.desktop.keybindings custom-list"));

  EXPECT_EQ(FoundLine(Cli({"info"}, Environment()).Out), "Owner sources found:  Cinnamon settings, MATE settings");
}

TEST_F(DesktopSchemasIntegration, TheWindowManagersBindingsForTheScreenAreHeldThoseForEachWindowAreFree) {
  // muffin alone and marco: each takes its window manager's bindings, neither
  // Cinnamon's own; the probe finds the screen's combinations held.
  Runs("muffin");
  Runs("marco");
  const testing::TEnvironment environment = Environment("memory", "Alt+F2|Alt+Ctrl+Left");
  const testing::TProcessResult check = Cli({"check", "Alt+F2", "Alt+Ctrl+Left", "Alt+F4", "Win+L"}, environment);
  EXPECT_EQ(check.ExitCode, 1) << check.Err;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    std::istringstream text(check.Out);
    for (std::string line; std::getline(text, line);) split.push_back(line);
    return split;
  }();
  ASSERT_EQ(lines.size(), 4u) << check.Out;
  const auto contains = [](const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
  };
  EXPECT_EQ(lines[0].rfind("Alt+F2: held by another program; likely ", 0), 0u) << lines[0];
  EXPECT_TRUE(contains(lines[0], "(MATE settings, org.mate.Marco.global-keybindings panel-run-dialog)")) << lines[0];
  EXPECT_TRUE(contains(lines[1],
                       "Switch to workspace left (Cinnamon settings, org.cinnamon.desktop.keybindings.wm "
                       "switch-to-workspace-left) or Switch to workspace on the left of the current "
                       "workspace (MATE settings, org.mate.Marco.global-keybindings switch-to-workspace-left)"))
      << lines[1];
  EXPECT_EQ(lines[2].rfind("Alt+F4: free; declared for Close window (Cinnamon settings, "
                           "org.cinnamon.desktop.keybindings.wm close) on each window: muffin takes it on the "
                           "window's frame, not on the whole screen",
                           0),
            0u)
      << lines[2];
  EXPECT_TRUE(contains(lines[2],
                       "; declared for Close window (MATE settings, org.mate.Marco.window-keybindings "
                       "close) on each window: marco takes it on the window's frame, not on the whole "
                       "screen"))
      << lines[2];
  EXPECT_EQ(lines[3],
            "Win+L: free; declared for Keybinding for toggling the looking glass (Cinnamon settings, "
            "org.cinnamon.desktop.keybindings looking-glass-keybinding), but cinnamon is not running");

  const json rows = json::parse(Cli({"check", "--format", "json", "Alt+F4"}, environment).Out, nullptr, false);
  ASSERT_TRUE(rows.is_object());
  const json* row = RowOf(rows, "Alt", 0x73);
  ASSERT_NE(row, nullptr) << rows.dump();
  EXPECT_EQ((*row)["active"], false);
  std::vector<std::string> holders;
  for (const json& owner : (*row)["owners"]) {
    EXPECT_EQ(owner["perWindow"], true) << owner.dump();
    EXPECT_EQ(owner["running"], true) << owner.dump();
    holders.push_back(owner["holder"]);
  }
  EXPECT_EQ(holders, (std::vector<std::string>{"muffin", "marco"}));
}

TEST_F(DesktopSchemasIntegration, CinnamonsCustomKeybindingsAreListedByName) {
  const testing::TEnvironment environment = Environment("keyfile");
  const std::string path = "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/";
  const std::string custom = "org.cinnamon.desktop.keybindings.custom-keybinding:" + path;
  // Cinnamon's settings keep "__dummy__" in the list; it names no keybinding.
  Set(environment, "org.cinnamon.desktop.keybindings", "custom-list", "['__dummy__', 'custom0']");
  Set(environment, custom, "name", "Terminal here");
  Set(environment, custom, "command", "xterm -title here");
  Set(environment, custom, "binding", "['<Super>t', '<Shift><Super>t']");
  const json result = Owners(environment);
  ExpectBindings(result, {
                             {"Win", 'T', custom + " binding", "Terminal here", "cinnamon", false},
                             {"Shift+Win", 'T', custom + " binding", "Terminal here", "cinnamon", false},
                         });
  ExpectNoNoteAbout(result, "custom");
}

TEST_F(DesktopSchemasIntegration, MatesCustomKeybindingsAreTheFoldersThatDconfHolds) {
  constexpr const char* DconfService = "/usr/libexec/dconf-service";
  ASSERT_EQ(access(DconfService, X_OK), 0) << DconfService << " is missing (package dconf-service)";
  // The bus finds dconf's service where the system installed it.
  FBus = std::make_unique<TSessionBus>(Home);
  testing::TEnvironment busEnvironment = Environment("dconf");
  busEnvironment["XDG_DATA_DIRS"] = "/usr/local/share:/usr/share";
  FBus->Start(busEnvironment);
  const testing::TEnvironment environment = Environment("dconf");
  // MATE's keybinding editor takes the first free customN: a deleted one leaves a gap.
  const std::string folder = "/org/mate/desktop/keybindings/";
  const std::string first = "org.mate.control-center.keybinding:" + folder + "custom0/";
  const std::string fourth = "org.mate.control-center.keybinding:" + folder + "custom3/";
  Set(environment, first, "name", "Files");
  Set(environment, first, "action", "caja");
  Set(environment, first, "binding", "<Mod4>e");
  Set(environment, fourth, "action", "mate-terminal");
  Set(environment, fourth, "binding", "<Primary><Alt>t");
  const json result = Owners(environment);
  ExpectBindings(result, {
                             {"Win", 'E', first + " binding", "Files", "mate-settings-daemon", false},
                             // Without a name, the command says what it does.
                             {"Alt+Ctrl", 'T', fourth + " binding", "mate-terminal", "mate-settings-daemon", false},
                         });
  // The defaults stand beside them, read through the same dconf.
  ExpectBindings(result, {{"Alt", 0x71, "org.mate.Marco.global-keybindings panel-run-dialog",
                           "Show the panel's \"Run Application\" dialog box", "marco", false}});
  ExpectNoNoteAbout(result, "custom");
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
