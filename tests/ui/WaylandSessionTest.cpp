// A session of each Wayland compositor that keeps its bindings itself, made
// up the way the system shows one: the compositor in the process table, its
// files in folders of the test's own (or Hyprland's socket answered by a
// server of the test), WAYLAND_DISPLAY set. Through the system's own owner
// sources, what the compositor binds is held and named by it in the run that
// `test` and `check` make (with their words for each combination), in the
// window's rows, in the list of sources `info` shows and in the notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "common/ConfigAt.h"
#include "common/HyprlandServer.h"
#include "common/ScopedVariable.h"
#include "common/TempFolder.h"
#include "config/clsCmdLineReader.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeMainView.h"
#include "fakes/FakeOwners.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/clsKey.h"
#include "model/owners/OwnerSources.h"
#include "persist/clsConfig.h"
#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"

namespace qv::ui {
namespace {

namespace fs = std::filesystem;
using testing::TScopedVariable;

constexpr const char* RecorderSchema =
    "org.gnome.settings-daemon.global-shortcuts.application:/org/gnome/settings-daemon/global-shortcuts/"
    "org.example.Recorder/";

struct TSession {
  const char* Source;   // as info lists it
  const char* Program;  // the compositor's process
  // Files by their place under the test's folder ("config/..." is
  // XDG_CONFIG_HOME, "data/..." XDG_DATA_HOME).
  std::map<std::string, std::string> Files;
  // Win+T's owner as the window, test and check word it; HOME stands for the
  // test's folder. Empty: the compositor holds no combination the probe tests.
  std::string Owner;
};

const TSession Sessions[] = {
    {"Hyprland IPC", "Hyprland", {}, "likely foot (Hyprland IPC)"},
    {"labwc",
     "labwc",
     {{"config/labwc/rc.xml",
       "<labwc_config><keyboard>\n"
       "  <keybind key=\"W-Return\"><action name=\"Execute\" command=\"xterm\" /></keybind>\n"
       "  <keybind key=\"W-t\"><action name=\"Execute\" command=\"foot\" /></keybind>\n"
       "</keyboard></labwc_config>\n"}},
     "likely foot (labwc, HOME/config/labwc/rc.xml line 3)"},
    {"Wayfire",
     "wayfire",
     {{"config/wayfire.ini", "[command]\nbinding_term = <super> KEY_T\ncommand_term = foot\n"}},
     "likely foot (Wayfire, HOME/config/wayfire.ini line 2)"},
    {"niri",
     "niri",
     {{"config/niri/config.kdl", "include \"binds.kdl\"\n"},
      {"config/niri/binds.kdl", "binds {\n    Mod+T { spawn \"foot\"; }\n}\n"}},
     "likely foot (niri, HOME/config/niri/binds.kdl line 2)"},
    {"COSMIC",
     "cosmic-comp",
     {{"data/cosmic/com.system76.CosmicSettings.Shortcuts/v1/defaults",
       "{\n    (modifiers: [Super], key: \"t\"): System(Terminal),\n}\n"},
      {"config/cosmic/com.system76.CosmicSettings.Shortcuts/v1/custom",
       "{\n    (\n        modifiers: [\n            Super,\n        ],\n        key: \"t\",\n    ): "
       "Spawn(\"foot\"),\n}\n"}},
     "likely foot (COSMIC, HOME/config/cosmic/com.system76.CosmicSettings.Shortcuts/v1/custom line 2)"},
    {"GNOME global shortcuts",
     "gnome-shell",
     {},
     std::string("likely org.example.Recorder: foot (GNOME global shortcuts, ") + RecorderSchema + " shortcuts)"},
    // Meta alone opens Plasma's launcher: held, but no combination of a key.
    {"KWin modifier-only shortcuts", "kwin_wayland", {}, ""},
};

class WaylandSessionTest : public ::testing::TestWithParam<TSession> {
 protected:
  WaylandSessionTest() {
    for (const auto& [place, text] : GetParam().Files) {
      fs::create_directories((Temp / place).parent_path());
      testing::WriteBytes(Temp / place, text);
    }
    Desktop.GnomeGlobal.Found = true;
    Desktop.GnomeGlobal.Programs = {{"org.example.Recorder", RecorderSchema, {{"record", "foot", {"<Super>t"}}}}};
  }
  ~WaylandSessionTest() override {
    Form.reset();
    Settings.reset();
    FreeMasterDataModule();
  }

  // The words for a combination that the window and check give, HOME for the test's folder.
  std::string Line(TModChord chord, int key, bool held, const TOwnerIndex& owners) const {
    std::string line = OwnerLine(chord, key, held, owners.OwnersOf(chord, key));
    const std::string home = Temp.Text("");
    for (std::size_t at; (at = line.find(home)) != std::string::npos;) line.replace(at, home.size() - 1, "HOME");
    return line;
  }

  std::string Expected(const std::string& owner) const { return "Win+T: held by another program; " + owner; }

  // What the sources say is there, as info lists it.
  std::vector<std::string> FoundSources() const {
    std::vector<std::string> found;
    const TOwnerIndex index = TOwnerIndex::Read(NativeOwnerSources());
    for (const TOwnerSourceState& source : index.Sources()) {
      if (source.Found) found.push_back(source.Name);
    }
    return found;
  }

  void StartWindow(TProbeSession& session) {
    const std::string exe = Temp.Text("Quorvel");
    Settings = std::make_unique<TProgramSettings>([&] {
      auto config = TAppConfig::Create<testing::TConfigAt>(false, exe);
      config->CmdLineReader().ReadCommandLine({exe, "/portable"});
      config->Initialize();
      return config;
    });
    Form = std::make_unique<TFormMain>(View);
    Form->SetProbeSession(&session);
    Form->FormCreate();
    Form->SetOwnerSources(NativeOwnerSources());
  }

  int RowOf(const std::string& keyName) const {
    for (int row = 0; row < static_cast<int>(View.Rows.size()); ++row) {
      if (View.Column(row, clKey) == keyName) return row;
    }
    return -1;
  }

  testing::TTempFolder Temp;
  // The session's environment: the test's folders, no other desktop's.
  TScopedVariable Home{"HOME", Temp.Text("")};
  TScopedVariable ConfigHome{"XDG_CONFIG_HOME", Temp.Text("config")};
  TScopedVariable DataHome{"XDG_DATA_HOME", Temp.Text("data")};
  TScopedVariable ConfigDirs{"XDG_CONFIG_DIRS", Temp.Text("no-system-config")};
  TScopedVariable DataDirs{"XDG_DATA_DIRS", Temp.Text("no-system-data")};
  TScopedVariable Wayland{"WAYLAND_DISPLAY", std::string("wayland-1")};
  TScopedVariable Sway{"SWAYSOCK", std::nullopt};
  TScopedVariable I3{"I3SOCK", std::nullopt};
  TScopedVariable Wayfire{"WAYFIRE_CONFIG_FILE", std::nullopt};
  TScopedVariable Niri{"NIRI_CONFIG", std::nullopt};
  TScopedVariable Signature{"HYPRLAND_INSTANCE_SIGNATURE", std::nullopt};
  fakes::TFakeDesktopShortcuts Desktop;
  fakes::TFakeKeyboardLayout Layout{fakes::UsPunctuationNames()};
  fakes::TFakeMainView View;
  std::unique_ptr<TProgramSettings> Settings;
  std::unique_ptr<TFormMain> Form;
};

TEST_P(WaylandSessionTest, WhatTheCompositorBindsIsHeldAndNamedByIt) {
  const TSession& session = GetParam();
  fakes::TFakeProcessTable processes({"bash", session.Program});
  // Hyprland answers over its socket from the runtime folder.
  std::optional<testing::THyprlandServer> hyprland;
  std::optional<TScopedVariable> runtime, signature;
  if (std::string(session.Program) == "Hyprland") {
    hyprland.emplace(std::map<std::string, testing::TAnswer>{
        {"j/binds",
         {R"([{"modmask": 64, "submap": "", "key": "T", "keycode": 0, "dispatcher": "exec", "arg": "foot"}])"}},
        {"j/submap", {"\"default\""}},
        {"j/globalshortcuts", {"[]"}}});
    runtime.emplace("XDG_RUNTIME_DIR", hyprland->RuntimeFolder());
    signature.emplace("HYPRLAND_INSTANCE_SIGNATURE", std::string(testing::THyprlandServer::Signature));
  }

  // info: the compositor's source is there, and no other desktop's.
  EXPECT_EQ(FoundSources(), std::vector<std::string>{session.Source});

  // check Win+T Win+Y: the probe holds nothing; the compositor holds Win+T.
  TProbeSession probes(platform::CreateNullProbes({}), true);
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(probes, sources);
  TKeyList keys;
  keys.Add(std::make_unique<TKey>(kgAlpha, mcWin, 'T'));
  keys.Add(std::make_unique<TKey>(kgAlpha, mcWin, 'Y'));
  run.Run(keys);
  const bool holds = !session.Owner.empty();
  EXPECT_EQ(keys.Items(0).IsRegistered(), holds);
  EXPECT_FALSE(keys.Items(1).IsRegistered());
  if (holds) {
    EXPECT_EQ(Line(mcWin, 'T', true, run.Owners()), Expected(session.Owner));
  }
  EXPECT_EQ(Line(mcWin, 'Y', false, run.Owners()), "Win+Y: free");
  // The notice names the source, at start and after a run.
  EXPECT_NE(run.Notice().find(std::string("(") + session.Source + ")"), std::string::npos) << run.Notice();
  EXPECT_NE(probes.Notice().find(std::string("(") + session.Source + ")"), std::string::npos) << probes.Notice();

  // The window: Win+T's row is held and names the compositor; the others are free.
  StartWindow(probes);
  Form->SetModChords({mcWin});
  Form->SetKeyGroups({kgAlpha});
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(View.Rows.size(), 26u);
  const int row = RowOf("T");
  ASSERT_GE(row, 0);
  EXPECT_EQ(View.Column(row, clActive), holds ? "Yes" : "No");
  EXPECT_EQ(View.Totals[TTotalField::stResultActive], holds ? "1" : "0");
  if (holds) {
    std::string text = Form->OwnerText(row);
    const std::string home = Temp.Text("");
    if (const std::size_t at = text.find(home); at != std::string::npos) text.replace(at, home.size() - 1, "HOME");
    EXPECT_EQ(text, Expected(session.Owner));
  }

  if (!holds) {
    // What KWin keeps for a modifier alone is declared, for the Windows keys
    // alone, and running; no tested combination carries it.
    const TOwnerIndex owners = TOwnerIndex::Read(sources);
    const auto declared = owners.OwnersOf(mcNone, 0x5B);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_EQ(OwnerDescription(*declared[0]),
              "activateLauncherMenu (org.kde.plasmashell) (KWin modifier-only shortcuts)");
    EXPECT_TRUE(declared[0]->Running);
  }
}

// The same session without its compositor running: nothing of it is there,
// and its files name nobody.
TEST_P(WaylandSessionTest, WithoutTheCompositorItsFilesNameNobody) {
  const TSession& session = GetParam();
  fakes::TFakeProcessTable processes({"bash"});
  EXPECT_TRUE(FoundSources().empty());
  TProbeSession probes(platform::CreateNullProbes({}), true);
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(probes, sources);
  TKeyList keys;
  keys.Add(std::make_unique<TKey>(kgAlpha, mcWin, 'T'));
  run.Run(keys);
  EXPECT_FALSE(keys.Items(0).IsRegistered()) << session.Source;
  EXPECT_EQ(Line(mcWin, 'T', false, run.Owners()), "Win+T: free") << session.Source;
  EXPECT_NE(run.Notice().find("only the hotkeys of X11 programs"), std::string::npos) << run.Notice();
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandSessionTest, ::testing::ValuesIn(Sessions),
                         [](const ::testing::TestParamInfo<TSession>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.Program)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace qv::ui
