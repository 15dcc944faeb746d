// The desktop's own shortcut registry: the notations of KDE's service (Qt key
// codes) and of the desktops' settings (GTK accelerators) turned into
// combinations, the sources over what the platform hands out (KDE's service;
// the settings of GNOME, Budgie, Cinnamon and MATE, with who takes each
// binding and whether on each window only), and the probe of a Wayland
// session that counts what the registry binds as held.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/FakeOwners.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/clsKey.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"

namespace qv {
namespace {

using fakes::TFakeDesktopShortcuts;
using fakes::TFakeProcessTable;

// A combination as these tests write it: the chord's name and the virtual key.
std::string Combo(TModChord chord, int virtualKey) {
  static const char digits[] = "0123456789ABCDEF";
  return ModChordName(chord) + " 0x" + digits[(virtualKey >> 4) & 0xF] + digits[virtualKey & 0xF];
}

// What a parse gave: "Win 0x24", "Hyper untested: (no modifier) 0x41", "problem: no key".
std::string Outcome(const owners::TParsedKeys& parsed) {
  if (!parsed.Problem.empty()) return "problem: " + parsed.Problem;
  const std::string untested = parsed.Keys.Untested.empty() ? "" : parsed.Keys.Untested + " untested: ";
  return untested + Combo(ModKeysToModChord(parsed.Keys.Modifiers), parsed.Keys.VirtualKey);
}

TEST(DesktopRegistryNotation, GtkAccelerators) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<Super>Home", Combo(mcWin, 0x24)},
      {"<Primary><Alt>t", Combo(mcAltCtrl, 'T')},
      {"<Shift><Control>F1", Combo(mcCtrlShift, 0x70)},
      {"<Ctl><Shft>a", Combo(mcCtrlShift, 'A')},
      {"<Control><Alt>Left", Combo(mcAltCtrl, 0x25)},
      {"<Mod4>e", Combo(mcWin, 'E')},
      // Names of modifiers and keys in any case, blanks around.
      {"  <super><SHIFT>page_up ", Combo(mcShiftWin, 0x21)},
      {"XF86AudioMute", Combo(mcNone, 0xAD)},
      {"<Super>KP_5", Combo(mcWin, 0x65)},
      {"<Alt><Release>F4", Combo(mcAlt, 0x73)},
      // GTK's own spellings in any case, and marco's "<Ctrl>".
      {"<primary><ctl><SHFT><release>F5", Combo(mcCtrlShift, 0x74)},
      {"<Ctrl><Alt>Delete", Combo(mcAltCtrl, 0x2E)},
      // Meta sits on Alt's modifier in the usual keymaps.
      {"<Meta>x", Combo(mcAlt, 'X')},
      // Well formed, but nothing the probe tests: left to the reading's notes.
      {"<Hyper>a", "Hyper untested: " + Combo(mcNone, 'A')},
      {"<Super>Above_Tab", Combo(mcWin, 0)},
      // Malformed.
      {"<Super", "problem: a modifier without its closing bracket"},
      {"<Alt><Super", "problem: a modifier without its closing bracket"},
      {"<Bogus>a", "problem: \"Bogus\" is no modifier"},
      {"<>a", "problem: \"\" is no modifier"},
      {"<Super>", "problem: no key"},
      {"", "problem: no key"},
  };
  for (const auto& [accelerator, expected] : cases) {
    EXPECT_EQ(Outcome(owners::ParseGtkAccelerator(accelerator)), expected) << "\"" << accelerator << "\"";
  }
}

TEST(DesktopRegistryNotation, QtKeyCodes) {
  constexpr int shift = 0x02000000, ctrl = 0x04000000, alt = 0x08000000, meta = 0x10000000, keypad = 0x20000000;
  const std::vector<std::pair<int, std::string>> cases = {
      {ctrl | alt | 'T', Combo(mcAltCtrl, 'T')},
      {meta | 0x0100003B, Combo(mcWin, 0x7B)},               // F12
      {shift | meta | 0x01000016, Combo(mcShiftWin, 0x21)},  // Page Up
      {alt | 0x01000002, Combo(mcAlt, 0x09)},                // Backtab: Qt's name for Tab with Shift
      {meta | '1', Combo(mcWin, '1')},
      {ctrl | ',', Combo(mcCtrl, 0xBC)},
      {0x20, Combo(mcNone, 0x20)},
      {0x01000071, Combo(mcNone, 0xAD)},       // Volume Mute
      {0x01000086, Combo(mcNone, 0xB3)},       // Play/Pause
      {0x01000030 + 23, Combo(mcNone, 0x87)},  // F24
      // The keypad bit picks the keypad's key of the same character.
      {keypad | ctrl | '5', Combo(mcCtrl, 0x65)},
      {keypad | '+', Combo(mcNone, 0x6B)},
      {keypad | 0x01000012, Combo(mcNone, 0)},
      {'+', Combo(mcNone, 0)},
      // Keys the probe does not test: F25, a modifier key alone, Qt's unknown key.
      {0x01000030 + 24, Combo(mcNone, 0)},
      {meta | 0x01000022, Combo(mcWin, 0)},
      {0x01FFFFFF, Combo(mcNone, 0)},
      {0x40000000 | 'A', "GroupSwitch untested: " + Combo(mcNone, 'A')},
      // Malformed: modifiers without a key, a negative code.
      {ctrl | alt, "problem: no key"},
      {-1, "problem: no key code"},
      {static_cast<int>(0x80000000u | 'A'), "problem: no key code"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(Outcome(owners::ParseQtKeyCode(code)), expected) << std::hex << "0x" << code;
  }
}

TEST(DesktopRegistrySources, KdeActionsWithSeveralKeysEach) {
  TFakeDesktopShortcuts desktop;
  TFakeProcessTable processes({"kglobalaccel5"});
  desktop.Kde.Found = true;
  desktop.Kde.Shortcuts = {
      {"Test Component", "Test Action", {0x0C000059, 0x10000036, 0}},
      {"KWin", "Window Close", {0x08000000 | 0x01000033}},
      {"KWin", "Broken", {0x0C000000, 0x01000030 + 30}},
  };
  desktop.Kde.Problems = {"/component/gone: no answer"};
  TOwnerSources sources;
  sources.push_back(CreateKdeServiceSource());
  const TOwnerIndex index = TOwnerIndex::Read(sources);

  ASSERT_EQ(index.Bindings().size(), 3u);
  const std::pair<TModChord, int> expected[] = {{mcAltCtrl, 'Y'}, {mcWin, '6'}, {mcAlt, 0x73}};
  for (std::size_t i = 0; i < 3; ++i) {
    const TOwnerBinding& binding = index.Bindings()[i];
    EXPECT_EQ(binding.Chord, expected[i].first) << i;
    EXPECT_EQ(binding.KeyCode, expected[i].second) << i;
    EXPECT_EQ(binding.Source, "KDE shortcut service");
    EXPECT_EQ(binding.Holder, "kglobalaccel");
    EXPECT_TRUE(binding.Running) << "kglobalaccel5 is the holder's program";
    EXPECT_EQ(binding.File, "");
  }
  EXPECT_EQ(index.Bindings()[1].Program, "Test Component: Test Action");
  EXPECT_EQ(index.Bindings()[2].Program, "KWin: Window Close");
  EXPECT_EQ(index.Notes(), (std::vector<std::string>{
                               "KDE shortcut service: /component/gone: no answer",
                               "KDE shortcut service: KWin: Broken (key code 0x0C000000): no key; skipped",
                               "KDE shortcut service: KWin: Broken (key code 0x0100004E): the key is none of the keys "
                               "the probe tests; skipped",
                           }));
  ASSERT_EQ(index.Sources().size(), 1u);
  EXPECT_EQ(index.Sources()[0].Name, "KDE shortcut service");
  EXPECT_TRUE(index.Sources()[0].Found);

  desktop.Kde = {};
  const TOwnerIndex absent = TOwnerIndex::Read(sources);
  EXPECT_TRUE(absent.Bindings().empty());
  EXPECT_TRUE(absent.Notes().empty()) << "an absent service is no news";
  EXPECT_FALSE(absent.Sources()[0].Found);
}

// The one source of a desktop's settings among all of them.
TOwnerSources SettingsSource(const std::string& name) {
  TOwnerSources sources;
  for (std::unique_ptr<IOwnerSource>& source : CreateDesktopSettingsSources()) {
    if (source->Name() == name) sources.push_back(std::move(source));
  }
  return sources;
}

TEST(DesktopRegistrySources, GnomeKeybindingsBySchemaAndKey) {
  TFakeDesktopShortcuts desktop;
  TFakeProcessTable processes({"gnome-shell"});
  const std::string custom =
      "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/"
      "custom-keybindings/custom0/";
  desktop.Settings = {
      {"org.gnome.desktop.wm.keybindings",
       "switch-to-workspace-1",
       "Switch to workspace 1",
       "",
       {"<Super>Home", "<Primary><Alt>1"}},
      {"org.gnome.desktop.wm.keybindings", "minimize", "", "", {"disabled", "", "<Super"}},
      {"org.gnome.settings-daemon.plugins.media-keys", "terminal", "Launch terminal", "", {"<Primary><Alt>t"}},
      {custom, "binding", "Test terminal", "xterm -title test", {"<Shift><Control>F1"}},
      {custom, "binding", "", "xterm -title unnamed", {"<Shift><Control>F2"}},
  };
  const TOwnerSources sources = SettingsSource("GNOME settings");
  ASSERT_EQ(sources.size(), 1u);
  const TOwnerIndex index = TOwnerIndex::Read(sources);

  struct TExpected {
    TModChord Chord;
    int KeyCode;
    std::string Program, File, Holder;
    bool Running;
  };
  const std::string workspace = "org.gnome.desktop.wm.keybindings switch-to-workspace-1";
  const std::vector<TExpected> expected = {
      {mcWin, 0x24, "Switch to workspace 1", workspace, "gnome-shell", true},
      {mcAltCtrl, '1', "Switch to workspace 1", workspace, "gnome-shell", true},
      {mcAltCtrl, 'T', "Launch terminal", "org.gnome.settings-daemon.plugins.media-keys terminal", "gsd-media-keys",
       false},
      {mcCtrlShift, 0x70, "Test terminal", custom + " binding", "gsd-media-keys", false},
      {mcCtrlShift, 0x71, "xterm -title unnamed", custom + " binding", "gsd-media-keys", false},
  };
  ASSERT_EQ(index.Bindings().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TOwnerBinding& binding = index.Bindings()[i];
    EXPECT_EQ(Combo(binding.Chord, binding.KeyCode), Combo(expected[i].Chord, expected[i].KeyCode)) << i;
    EXPECT_EQ(binding.Source, "GNOME settings") << i;
    EXPECT_EQ(binding.Program, expected[i].Program) << i;
    EXPECT_EQ(binding.File, expected[i].File) << i;
    EXPECT_EQ(binding.Line, 0) << i;
    EXPECT_EQ(binding.Holder, expected[i].Holder) << i;
    EXPECT_EQ(binding.Running, expected[i].Running) << i;
    EXPECT_FALSE(binding.PerWindow) << i;
  }
  // "disabled" and empty entries are no bindings; a malformed one is a note.
  EXPECT_EQ(index.Notes(), (std::vector<std::string>{"org.gnome.desktop.wm.keybindings minimize: <Super: a modifier "
                                                     "without its closing bracket; skipped"}));
  EXPECT_TRUE(index.Sources()[0].Found);

  // What the reader is asked: GNOME's schemas, lists of accelerators, the
  // custom keybindings by the paths that the media keys list.
  ASSERT_EQ(desktop.Asked.size(), 1u);
  const platform::TKeybindingSchemas& asked = desktop.Asked[0];
  EXPECT_EQ(asked.Schemas, (std::vector<std::string>{
                               "org.gnome.desktop.wm.keybindings",
                               "org.gnome.shell.keybindings",
                               "org.gnome.mutter.keybindings",
                               "org.gnome.mutter.wayland.keybindings",
                               "org.gnome.settings-daemon.plugins.media-keys",
                           }));
  EXPECT_FALSE(asked.OneAcceleratorPerKey);
  EXPECT_EQ(asked.Custom.Schema, "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
  EXPECT_EQ(asked.Custom.ListSchema, "org.gnome.settings-daemon.plugins.media-keys");
  EXPECT_EQ(asked.Custom.ListKey, "custom-keybindings");
  EXPECT_EQ(asked.Custom.Folder, "");
  EXPECT_EQ(asked.Custom.CommandKey, "command");
}

// One settings store with a keybinding of every kind of every desktop: the
// window manager's for the whole screen and for each window, the shell's, the
// media keys' and a custom one.
class DesktopSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Desktop.Settings = {
        {"org.gnome.desktop.wm.keybindings",
         "switch-to-workspace-left",
         "Switch to workspace left",
         "",
         {"<Super>Page_Up"}},
        {"org.gnome.desktop.wm.keybindings", "close", "Close window", "", {"<Alt>F4"}},
        {"org.gnome.shell.keybindings", "toggle-overview", "Show the overview", "", {"<Super>s"}},
        {"org.gnome.mutter.keybindings", "toggle-tiled-left", "View split on left", "", {"<Super>Left"}},
        {"org.gnome.settings-daemon.plugins.media-keys", "terminal", "Launch terminal", "", {"<Primary><Alt>t"}},
        {GnomeCustom, "binding", "GNOME terminal", "gnome-terminal", {"<Shift><Control>F1"}},
        {"com.solus-project.budgie-wm", "toggle-raven", "Toggle Raven", "", {"<Super>a"}},
        {"org.cinnamon.desktop.keybindings.wm", "switch-to-workspace-left", "", "", {"<Control><Alt>Left"}},
        {"org.cinnamon.desktop.keybindings.wm", "push-tile-left", "", "", {"<Super>Left"}},
        {"org.cinnamon.desktop.keybindings", "looking-glass-keybinding", "Toggle the looking glass", "", {"<Super>l"}},
        {"org.cinnamon.desktop.keybindings.media-keys", "terminal", "Launch terminal", "", {"<Primary><Alt>t"}},
        {CinnamonCustom, "binding", "Cinnamon terminal", "gnome-terminal", {"<Super>t", "<Super>KP_5"}},
        {"org.mate.Marco.global-keybindings", "panel-run-dialog", "Run Application", "", {"<Alt>F2"}},
        {"org.mate.Marco.window-keybindings", "toggle-maximized", "Toggle maximization state", "", {"<Alt>F10"}},
        {"org.mate.SettingsDaemon.plugins.media-keys", "volume-mute", "Volume mute", "", {"XF86AudioMute"}},
        {MateCustom, "binding", "Files", "caja", {"<Mod4>e"}},
        // A schema that no desktop of the table names is no keybinding.
        {"org.example.keybindings", "open", "Open", "", {"<Super>o"}},
    };
  }

  // "holder+" for a running holder, "holder-" for one that is not, by schema
  // and key; each binding once.
  std::map<std::string, std::string> Holders(const TOwnerIndex& index) const {
    std::map<std::string, std::string> holders;
    for (const TOwnerBinding& binding : index.Bindings()) {
      holders[binding.File] = binding.Holder + (binding.Running ? "+" : "-");
    }
    return holders;
  }

  const TOwnerBinding* Binding(const TOwnerIndex& index, const std::string& file) const {
    for (const TOwnerBinding& binding : index.Bindings()) {
      if (binding.File == file) return &binding;
    }
    return nullptr;
  }

  static inline const std::string GnomeCustom =
      "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/"
      "custom-keybindings/custom0/";
  static inline const std::string CinnamonCustom =
      "org.cinnamon.desktop.keybindings.custom-keybinding:/org/cinnamon/desktop/keybindings/custom-keybindings/"
      "custom0/";
  static inline const std::string MateCustom =
      "org.mate.control-center.keybinding:/org/mate/desktop/keybindings/custom0/";

  TFakeDesktopShortcuts Desktop;
};

TEST_F(DesktopSettingsTest, TheHolderNamedIsTheProgramThatRuns) {
  const std::string gnomeWm = "org.gnome.desktop.wm.keybindings switch-to-workspace-left";
  const std::string gnomeClose = "org.gnome.desktop.wm.keybindings close";
  const std::string gnomeShell = "org.gnome.shell.keybindings toggle-overview";
  const std::string gnomeTiled = "org.gnome.mutter.keybindings toggle-tiled-left";
  const std::string gnomeMedia = "org.gnome.settings-daemon.plugins.media-keys terminal";
  const std::string gnomeCustom = GnomeCustom + " binding";
  const std::string budgie = "com.solus-project.budgie-wm toggle-raven";
  const std::string cinnamonWm = "org.cinnamon.desktop.keybindings.wm switch-to-workspace-left";
  const std::string cinnamonTile = "org.cinnamon.desktop.keybindings.wm push-tile-left";
  const std::string cinnamonShell = "org.cinnamon.desktop.keybindings looking-glass-keybinding";
  const std::string cinnamonMedia = "org.cinnamon.desktop.keybindings.media-keys terminal";
  const std::string cinnamonCustom = CinnamonCustom + " binding";
  const std::string marco = "org.mate.Marco.global-keybindings panel-run-dialog";
  const std::string marcoWindow = "org.mate.Marco.window-keybindings toggle-maximized";
  const std::string mateMedia = "org.mate.SettingsDaemon.plugins.media-keys volume-mute";
  const std::string mateCustom = MateCustom + " binding";

  struct TCase {
    std::vector<std::string> Running;
    std::map<std::string, std::string> Holders;
  };
  // Nothing runs: the first holder of each is named.
  const std::map<std::string, std::string> nothing = {
      {gnomeWm, "gnome-shell-"},
      {gnomeClose, "gnome-shell-"},
      {gnomeShell, "gnome-shell-"},
      {gnomeTiled, "gnome-shell-"},
      {gnomeMedia, "gsd-media-keys-"},
      {gnomeCustom, "gsd-media-keys-"},
      {budgie, "budgie-wm-"},
      {cinnamonWm, "cinnamon-"},
      {cinnamonTile, "cinnamon-"},
      {cinnamonShell, "cinnamon-"},
      {cinnamonMedia, "cinnamon-"},
      {cinnamonCustom, "cinnamon-"},
      {marco, "marco-"},
      {marcoWindow, "marco-"},
      {mateMedia, "mate-settings-daemon-"},
      {mateCustom, "mate-settings-daemon-"},
  };
  const auto with = [&](std::map<std::string, std::string> changed) {
    std::map<std::string, std::string> holders = nothing;
    for (const auto& [file, holder] : changed) holders[file] = holder;
    return holders;
  };
  const std::vector<TCase> cases = {
      {{}, nothing},
      {{"gnome-shell", "gsd-media-keys"},
       with({{gnomeWm, "gnome-shell+"},
             {gnomeClose, "gnome-shell+"},
             {gnomeShell, "gnome-shell+"},
             {gnomeTiled, "gnome-shell+"},
             {gnomeMedia, "gsd-media-keys+"},
             {gnomeCustom, "gsd-media-keys+"}})},
      // mutter alone takes the window manager's bindings, not the Shell's.
      {{"mutter"}, with({{gnomeWm, "mutter+"}, {gnomeClose, "mutter+"}, {gnomeTiled, "mutter+"}})},
      {{"budgie-wm", "gsd-media-keys"},
       with({{gnomeWm, "budgie-wm+"},
             {gnomeClose, "budgie-wm+"},
             {gnomeTiled, "budgie-wm+"},
             {gnomeMedia, "gsd-media-keys+"},
             {gnomeCustom, "gsd-media-keys+"},
             {budgie, "budgie-wm+"}})},
      // Of two that run, the first of the schema's holders.
      {{"mutter", "gnome-shell"},
       with({{gnomeWm, "gnome-shell+"},
             {gnomeClose, "gnome-shell+"},
             {gnomeTiled, "gnome-shell+"},
             {gnomeShell, "gnome-shell+"}})},
      {{"cinnamon"},
       with({{cinnamonWm, "cinnamon+"},
             {cinnamonTile, "cinnamon+"},
             {cinnamonShell, "cinnamon+"},
             {cinnamonMedia, "cinnamon+"},
             {cinnamonCustom, "cinnamon+"}})},
      // muffin alone takes the window manager's bindings, not Cinnamon's own.
      {{"muffin"}, with({{cinnamonWm, "muffin+"}, {cinnamonTile, "muffin+"}})},
      {{"marco"}, with({{marco, "marco+"}, {marcoWindow, "marco+"}})},
      {{"marco", "mate-settings-daemon"},
       with({{marco, "marco+"},
             {marcoWindow, "marco+"},
             {mateMedia, "mate-settings-daemon+"},
             {mateCustom, "mate-settings-daemon+"}})},
  };
  for (const TCase& c : cases) {
    TFakeProcessTable processes(c.Running);
    const TOwnerIndex index = TOwnerIndex::Read(CreateDesktopSettingsSources());
    std::string running;
    for (const std::string& name : c.Running) running += name + " ";
    EXPECT_EQ(Holders(index), c.Holders) << "running: " << running;
    EXPECT_TRUE(index.Notes().empty()) << running;
  }
}

TEST_F(DesktopSettingsTest, EachDesktopIsASourceOfItsOwn) {
  TFakeProcessTable processes({});
  const TOwnerIndex index = TOwnerIndex::Read(CreateDesktopSettingsSources());
  std::vector<std::string> names;
  for (const TOwnerSourceState& source : index.Sources()) {
    names.push_back(source.Name);
    EXPECT_TRUE(source.Found) << source.Name;
    EXPECT_TRUE(source.Registry) << source.Name;
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"GNOME settings", "Budgie settings", "Cinnamon settings", "MATE settings"}));
  std::map<std::string, std::string> sources;
  for (const TOwnerBinding& binding : index.Bindings()) sources[binding.File] = binding.Source;
  EXPECT_EQ(sources["org.gnome.shell.keybindings toggle-overview"], "GNOME settings");
  EXPECT_EQ(sources["com.solus-project.budgie-wm toggle-raven"], "Budgie settings");
  EXPECT_EQ(sources[CinnamonCustom + " binding"], "Cinnamon settings");
  EXPECT_EQ(sources["org.mate.Marco.window-keybindings toggle-maximized"], "MATE settings");
  EXPECT_EQ(sources.count("org.example.keybindings open"), 0u) << "no desktop's schema";

  // Without any of their schemas each desktop is absent.
  Desktop.Settings.clear();
  const TOwnerIndex none = TOwnerIndex::Read(CreateDesktopSettingsSources());
  for (const TOwnerSourceState& source : none.Sources()) EXPECT_FALSE(source.Found) << source.Name;
  Desktop.Installed = {"org.mate.Marco.global-keybindings"};
  const TOwnerIndex mate = TOwnerIndex::Read(CreateDesktopSettingsSources());
  for (const TOwnerSourceState& source : mate.Sources()) {
    EXPECT_EQ(source.Found, source.Name == "MATE settings") << source.Name;
  }
}

TEST_F(DesktopSettingsTest, CustomKeybindingsOfEachDesktop) {
  TFakeProcessTable processes({"gsd-media-keys", "cinnamon", "mate-settings-daemon"});
  const TOwnerIndex index = TOwnerIndex::Read(CreateDesktopSettingsSources());
  struct TExpected {
    std::string File;
    std::vector<std::string> Combinations;
    std::string Program, Holder;
  };
  const std::vector<TExpected> expected = {
      {GnomeCustom + " binding", {Combo(mcCtrlShift, 0x70)}, "GNOME terminal", "gsd-media-keys"},
      // Cinnamon's binding is a list of accelerators.
      {CinnamonCustom + " binding", {Combo(mcWin, 'T'), Combo(mcWin, 0x65)}, "Cinnamon terminal", "cinnamon"},
      {MateCustom + " binding", {Combo(mcWin, 'E')}, "Files", "mate-settings-daemon"},
  };
  for (const TExpected& e : expected) {
    std::vector<std::string> combinations;
    for (const TOwnerBinding& binding : index.Bindings()) {
      if (binding.File != e.File) continue;
      combinations.push_back(Combo(binding.Chord, binding.KeyCode));
      EXPECT_EQ(binding.Program, e.Program) << e.File;
      EXPECT_EQ(binding.Holder, e.Holder) << e.File;
      EXPECT_TRUE(binding.Running) << e.File;
      EXPECT_FALSE(binding.PerWindow) << e.File;
    }
    EXPECT_EQ(combinations, e.Combinations) << e.File;
  }

  // Where each desktop keeps them, as the reader is asked.
  ASSERT_EQ(Desktop.Asked.size(), 4u);
  const platform::TCustomKeybindingPlace& cinnamon = Desktop.Asked[2].Custom;
  EXPECT_EQ(cinnamon.Schema, "org.cinnamon.desktop.keybindings.custom-keybinding");
  EXPECT_EQ(cinnamon.ListSchema, "org.cinnamon.desktop.keybindings");
  EXPECT_EQ(cinnamon.ListKey, "custom-list");
  EXPECT_EQ(cinnamon.Folder, "/org/cinnamon/desktop/keybindings/custom-keybindings/");
  EXPECT_EQ(cinnamon.CommandKey, "command");
  EXPECT_FALSE(Desktop.Asked[2].OneAcceleratorPerKey);
  const platform::TCustomKeybindingPlace& mate = Desktop.Asked[3].Custom;
  EXPECT_EQ(mate.Schema, "org.mate.control-center.keybinding");
  EXPECT_EQ(mate.ListSchema, "") << "MATE keeps no list: the folders under its own are the custom keybindings";
  EXPECT_EQ(mate.Folder, "/org/mate/desktop/keybindings/");
  EXPECT_EQ(mate.CommandKey, "action");
  EXPECT_TRUE(Desktop.Asked[3].OneAcceleratorPerKey) << "MATE's keys hold one accelerator each";
  EXPECT_EQ(Desktop.Asked[1].Custom.Schema, "") << "Budgie's custom keybindings are GNOME's";
}

TEST_F(DesktopSettingsTest, TheWindowManagersBindingsForEachWindowAreNotHeldOnTheWholeScreen) {
  TFakeProcessTable processes({"mutter", "muffin", "marco"});
  const TOwnerIndex index = TOwnerIndex::Read(CreateDesktopSettingsSources());
  const std::map<std::string, bool> perWindow = {
      {"org.gnome.desktop.wm.keybindings switch-to-workspace-left", false},
      {"org.gnome.desktop.wm.keybindings close", true},
      {"org.gnome.mutter.keybindings toggle-tiled-left", true},
      {"org.gnome.shell.keybindings toggle-overview", false},
      {"com.solus-project.budgie-wm toggle-raven", false},
      {"org.cinnamon.desktop.keybindings.wm switch-to-workspace-left", false},
      {"org.cinnamon.desktop.keybindings.wm push-tile-left", true},
      {"org.mate.Marco.global-keybindings panel-run-dialog", false},
      {"org.mate.Marco.window-keybindings toggle-maximized", true},
      {MateCustom + " binding", false},
  };
  for (const auto& [file, expected] : perWindow) {
    const TOwnerBinding* binding = Binding(index, file);
    ASSERT_NE(binding, nullptr) << file;
    EXPECT_EQ(binding->PerWindow, expected) << file;
  }

  // Free, as the probe finds it: declared on each window, taken on its frame.
  EXPECT_EQ(OwnerLine(mcAlt, 0x73, false, index.OwnersOf(mcAlt, 0x73)),
            "Alt+F4: free; declared for Close window (GNOME settings, org.gnome.desktop.wm.keybindings close) on "
            "each window: mutter takes it on the window's frame, not on the whole screen");
  EXPECT_EQ(OwnerLine(mcAlt, 0x79, false, index.OwnersOf(mcAlt, 0x79)),
            "Alt+F10: free; declared for Toggle maximization state (MATE settings, org.mate.Marco.window-keybindings "
            "toggle-maximized) on each window: marco takes it on the window's frame, not on the whole screen");
  // Held all the same: by another program, not by the one that takes it on windows.
  EXPECT_EQ(OwnerLine(mcAlt, 0x73, true, index.OwnersOf(mcAlt, 0x73)),
            "Alt+F4: held by another program; not declared for the whole screen by a running program; declared for "
            "Close window (GNOME settings, org.gnome.desktop.wm.keybindings close) on each window: mutter takes it "
            "on the window's frame, not on the whole screen");
  // Win+Left: mutter's and muffin's, both on each window.
  EXPECT_EQ(OwnerSummary(false, index.OwnersOf(mcWin, 0x25)),
            "declared for View split on left (GNOME settings, org.gnome.mutter.keybindings toggle-tiled-left) on each "
            "window: mutter takes it on the window's frame, not on the whole screen; declared for push-tile-left "
            "(Cinnamon settings, org.cinnamon.desktop.keybindings.wm push-tile-left) on each window: muffin takes it "
            "on the window's frame, not on the whole screen");
  // A binding for the whole screen is still the likely owner.
  EXPECT_EQ(OwnerLine(mcAltCtrl, 0x25, true, index.OwnersOf(mcAltCtrl, 0x25)),
            "Alt+Ctrl+Left: held by another program; likely switch-to-workspace-left (Cinnamon settings, "
            "org.cinnamon.desktop.keybindings.wm switch-to-workspace-left)");
  const std::string evidence = OwnerEvidence(mcAlt, 0x73, false, index.OwnersOf(mcAlt, 0x73));
  EXPECT_NE(evidence.find("  mutter is running\r\n  on each window: taken on the window's frame, not on the whole "
                          "screen, where the probe tries it\r\n"),
            std::string::npos)
      << evidence;
}

TEST_F(DesktopSettingsTest, AWindowManagerThatDoesNotRunIsNamedWithTheOthersThatWouldTakeIt) {
  TFakeProcessTable processes({});
  const TOwnerIndex index = TOwnerIndex::Read(CreateDesktopSettingsSources());
  EXPECT_EQ(OwnerLine(mcAlt, 0x73, false, index.OwnersOf(mcAlt, 0x73)),
            "Alt+F4: free; declared for Close window (GNOME settings, org.gnome.desktop.wm.keybindings close) on "
            "each window, but none of gnome-shell, mutter, budgie-wm and gala is running");
  EXPECT_EQ(OwnerLine(mcWin, 'S', false, index.OwnersOf(mcWin, 'S')),
            "Win+S: free; declared for Show the overview (GNOME settings, org.gnome.shell.keybindings "
            "toggle-overview), but gnome-shell is not running");
  EXPECT_EQ(OwnerLine(mcAltCtrl, 0x25, false, index.OwnersOf(mcAltCtrl, 0x25)),
            "Alt+Ctrl+Left: free; declared for switch-to-workspace-left (Cinnamon settings, "
            "org.cinnamon.desktop.keybindings.wm switch-to-workspace-left), but none of cinnamon and muffin is "
            "running");
}

// A run on a Wayland session: the probe sees X11 programs only, and what the
// desktop's registry binds for a running holder is held too.
class WaylandRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TOwnerReading registry;
    registry.Found = true;
    registry.Bindings = {fakes::DeclaredBinding(mcWin, 'E', "Files", "kglobalaccel"),
                         fakes::DeclaredBinding(mcWin, 'R', "Run", "gnome-shell"),
                         fakes::DeclaredBinding(mcAlt, 0x73, "Close window", "kwin_wayland")};
    registry.Bindings.back().PerWindow = true;
    TOwnerReading file;
    file.Found = true;
    file.Bindings = {fakes::DeclaredBinding(mcWin, 'Q', "Terminal", "kwin_wayland")};
    auto fileSource = std::make_unique<fakes::TFixedOwnerSource>(file, false, "file");
    auto registrySource = std::make_unique<fakes::TFixedOwnerSource>(registry, true, "registry");
    FileSource = fileSource.get();
    Registry = registrySource.get();
    Sources.push_back(std::move(fileSource));
    Sources.push_back(std::move(registrySource));
    for (const auto& [chord, key] : std::vector<std::pair<TModChord, int>>{
             {mcAltCtrl, 'T'}, {mcWin, 'E'}, {mcWin, 'R'}, {mcWin, 'Q'}, {mcAlt, 0x73}}) {
      Keys.Add(std::make_unique<TKey>(kgAlpha, chord, key));
    }
  }

  std::vector<bool> Held() const {
    std::vector<bool> held;
    for (int i = 0; i < Keys.Count(); ++i) held.push_back(Keys.Items(i).ProbedRegistered());
    return held;
  }

  TFakeProcessTable Processes{{"kwin_wayland"}};
  TOwnerSources Sources;
  fakes::TFixedOwnerSource* FileSource = nullptr;
  fakes::TFixedOwnerSource* Registry = nullptr;
  TKeyList Keys;
};

TEST_F(WaylandRunTest, WhatARunningRegistryBindsIsHeldAndTheRegistryIsReadOncePerRun) {
  TProbeSession session(platform::CreateNullProbes({HotkeyOf(mcAltCtrl, 'T')}), true);
  THotkeyTestRun run(session, Sources);
  run.Run(Keys);
  // Win+R is bound for a holder that does not run; Win+Q only in a file,
  // which decides nothing; Alt+F4 for each window, which leaves it free.
  EXPECT_EQ(Held(), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Registry->Reads, 1) << "the registry is read once per run";
  EXPECT_EQ(FileSource->Reads, 1);
  EXPECT_EQ(run.Owners().OwnersOf(mcWin, 'E').size(), 1u) << "the same reading names the owners";

  // Without owners, only the registry is read, once.
  run.Run(Keys, false);
  EXPECT_EQ(Held(), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Registry->Reads, 2);
  EXPECT_EQ(FileSource->Reads, 1);

  const std::string notice = run.Notice();
  EXPECT_NE(notice.find("Wayland"), std::string::npos) << notice;
  EXPECT_NE(notice.find("(registry)"), std::string::npos) << "names the registry found: " << notice;
  EXPECT_NE(notice.find("other programs' hotkeys outside X11 cannot be seen"), std::string::npos) << notice;
}

TEST_F(WaylandRunTest, OnX11TheProbeAloneDecidesAndOwnersAreReadOnlyWhenAsked) {
  TProbeSession session(platform::CreateNullProbes({HotkeyOf(mcAltCtrl, 'T')}));
  THotkeyTestRun run(session, Sources);
  run.Run(Keys, false);
  EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(Registry->Reads + FileSource->Reads, 0) << "nothing is read without owners";
  run.Run(Keys);
  EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(Registry->Reads, 1);
  EXPECT_TRUE(run.Notice().empty());
}

TEST(WaylandNotice, WithoutARegistryOnlyX11ProgramsAreSeen) {
  const std::string notice = WaylandNotice({});
  EXPECT_NE(notice.find("only the hotkeys of X11 programs"), std::string::npos) << notice;
  EXPECT_NE(notice.find("outside X11 cannot be seen"), std::string::npos) << notice;
  EXPECT_EQ(notice.find('('), notice.find("(through XWayland)")) << "names no registry: " << notice;
}

}  // namespace
}  // namespace qv
