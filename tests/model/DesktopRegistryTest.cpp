// The desktop's own shortcut registry: the notations of KDE's service (Qt key
// codes) and of GNOME's settings (GTK accelerators) turned into combinations,
// the two sources over what the platform hands out, and the probe of a
// Wayland session that counts what the registry binds as held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeOwners.h"
#include "model/HotkeyText.h"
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

TEST(DesktopRegistrySources, GnomeKeybindingsBySchemaAndKey) {
  TFakeDesktopShortcuts desktop;
  TFakeProcessTable processes({"gnome-shell"});
  const std::string custom =
      "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/"
      "custom-keybindings/custom0/";
  desktop.Gnome.Found = true;
  desktop.Gnome.Keybindings = {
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
  TOwnerSources sources;
  sources.push_back(CreateGnomeSettingsSource());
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
  }
  // "disabled" and empty entries are no bindings; a malformed one is a note.
  EXPECT_EQ(index.Notes(), (std::vector<std::string>{"org.gnome.desktop.wm.keybindings minimize: <Super: a modifier "
                                                     "without its closing bracket; skipped"}));
  EXPECT_TRUE(index.Sources()[0].Found);
}

// A run on a Wayland session: the probe sees X11 programs only, and what the
// desktop's registry binds for a running holder is held too.
class WaylandRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TOwnerReading registry;
    registry.Found = true;
    registry.Bindings = {fakes::DeclaredBinding(mcWin, 'E', "Files", "kglobalaccel"),
                         fakes::DeclaredBinding(mcWin, 'R', "Run", "gnome-shell")};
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
             {mcAltCtrl, 'T'}, {mcWin, 'E'}, {mcWin, 'R'}, {mcWin, 'Q'}}) {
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
  // which decides nothing.
  EXPECT_EQ(Held(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(Registry->Reads, 1) << "the registry is read once per run";
  EXPECT_EQ(FileSource->Reads, 1);
  EXPECT_EQ(run.Owners().OwnersOf(mcWin, 'E').size(), 1u) << "the same reading names the owners";

  // Without owners, only the registry is read, once.
  run.Run(Keys, false);
  EXPECT_EQ(Held(), (std::vector<bool>{true, true, false, false}));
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
  EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Registry->Reads + FileSource->Reads, 0) << "nothing is read without owners";
  run.Run(Keys);
  EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, false}));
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
