// The readers of the Wayland compositors' own files (labwc, Wayfire, niri,
// COSMIC, KWin's modifier-only shortcuts) and of Hyprland's replies, each on
// fixtures of its syntax: every modifier spelling, includes and modes, what
// replaces or removes a binding, comments, and files that are broken or cut.

#include "model/owners/WaylandParsers.h"

#include <gtest/gtest.h>

#include <map>

#include "common/Process.h"
#include "common/ScopedVariable.h"
#include "fakes/FakeOwners.h"
#include "common/TempFolder.h"
#include "model/HotkeyText.h"
#include "model/owners/ConfigKeyNames.h"
#include "model/owners/HyprlandIpc.h"
#include "model/owners/KdlDocument.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "model/owners/RonDocument.h"

namespace qv {
namespace {

// Reads a fixture from the owner-fixtures folder next to the test executable; an empty result is
// flagged as a missing fixture and still returned, so the caller's own checks fail too.
std::string Fixture(const std::string& name) {
  const std::string text = testing::ReadBytes(testing::ExecutableDir() + "owner-fixtures/" + name);
  EXPECT_FALSE(text.empty()) << "fixture missing: " << name;
  return text;
}

// The key codes of an evdev keyboard that the fixtures use.
int TestKeyCodes(std::uint32_t keyCode) {
  // Three evdev codes stand for keys: 36 gives 0x0D, 24 gives 'Q' and 38 gives 'A'. Any other code
  // gives 0, which the readers note as a key code not on the keyboard's map (code 99 in the RON
  // cases).
  static const std::map<std::uint32_t, int> codes = {{36, 0x0D}, {24, 'Q'}, {38, 'A'}};
  const auto found = codes.find(keyCode);
  return found == codes.end() ? 0 : found->second;
}

// A combination as these tests write it, whatever the keyboard names its keys.
std::string Combo(TModChord chord, int virtualKey) {
  // Chord name, then the key as two upper-case hex digits: mcWin with 0x0D gives "Win 0x0D", so
  // expectations need no key names from a layout.
  static const char digits[] = "0123456789ABCDEF";
  return ModChordName(chord) + " 0x" + digits[(virtualKey >> 4) & 0xF] + digits[virtualKey & 0xF];
}

// Line is 0 for bindings that come from no file line, such as built-in defaults and IPC replies.
struct TExpected {
  int Line;
  TModChord Chord;
  int KeyCode;
  std::string Program;
};

// Every binding as "file:line chord key = program" and every note, one per line, so a failing
// expectation shows the whole reading.
std::string Listed(const TOwnerReading& reading) {
  std::string all;
  for (const TOwnerBinding& b : reading.Bindings)
    all += b.File + ":" + std::to_string(b.Line) + " " + Combo(b.Chord, b.KeyCode) + " = " + b.Program + "\n";
  for (const std::string& note : reading.Notes) all += "note: " + note + "\n";
  return all;
}

// Takes the bindings of one file in reading order and matches them one by one against expected.
// Bindings of other files are left to other calls, and an empty file name picks those read from no
// file.
void ExpectBindings(const TOwnerReading& reading, const std::string& source, const std::string& file,
                    const std::string& holder, const std::vector<TExpected>& expected) {
  std::vector<const TOwnerBinding*> ofFile;
  for (const TOwnerBinding& b : reading.Bindings) {
    if (b.File == file) ofFile.push_back(&b);
  }
  // ASSERT, so a wrong count stops before ofFile is indexed past its end.
  ASSERT_EQ(ofFile.size(), expected.size()) << file << "\n" << Listed(reading);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TOwnerBinding& b = *ofFile[i];
    const TExpected& e = expected[i];
    EXPECT_EQ(b.Line, e.Line) << i << "\n" << Listed(reading);
    EXPECT_EQ(Combo(b.Chord, b.KeyCode), Combo(e.Chord, e.KeyCode)) << file << " line " << e.Line;
    EXPECT_EQ(b.Program, e.Program) << file << " line " << e.Line;
    EXPECT_EQ(b.Source, source) << file << " line " << e.Line;
    EXPECT_EQ(b.Holder, holder);
    EXPECT_FALSE(b.Running) << "the readers leave the running state to the index";
  }
}

// Each note names its file and line ("file:line: ") and says what was skipped.
void ExpectNotes(const TOwnerReading& reading, const std::vector<std::pair<std::string, std::string>>& expected) {
  ASSERT_EQ(reading.Notes.size(), expected.size()) << Listed(reading);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // rfind from position 0 can only match at the start, so this is a prefix test for "file:line:
    // ".
    EXPECT_EQ(reading.Notes[i].rfind(expected[i].first + ": ", 0), 0u) << reading.Notes[i];
    EXPECT_NE(reading.Notes[i].find(expected[i].second), std::string::npos)
        << reading.Notes[i] << " lacks " << expected[i].second;
  }
}

// ------------------------------------------------------------------ labwc

TEST(WaylandReaders, LabwcDefaultsWhereTheFileSaysAndKeybindsThatReplaceOrRemoveThem) {
  const std::string file = "/home/u/.config/labwc/rc.xml";
  const TOwnerReading reading = ParseLabwcConfig(Fixture("labwc-rc.xml"), file, TestKeyCodes);
  // Alt+F4 is gone: bound on line 5, by the defaults, then unbound by "None".
  ExpectBindings(reading, "labwc", file, "labwc",
                 {{7, mcWin, 0x0D, "foot"},
                  {9, mcAltCtrl, 'T', "xterm -e top"},
                  {10, mcAltShift, 0x25, "GoToDesktop"},
                  {11, mcWin, 'E', "thunar"},
                  {12, mcWin, 0xBD, "ZoomOut"},
                  {18, mcNone, 0xAD, "pamixer -t"}});
  // The defaults that the file left, named as labwc's own.
  ExpectBindings(reading, "labwc defaults", "", "labwc",
                 {{0, mcAlt, 0x09, "NextWindow"},
                  {0, mcAltShift, 0x09, "PreviousWindow"},
                  {0, mcWin, 'A', "ToggleMaximize"},
                  {0, mcWin, 'D', "ToggleShowDesktop"},
                  {0, mcWin, 0x25, "SnapToEdge left"},
                  {0, mcWin, 0x27, "SnapToEdge right"},
                  {0, mcWin, 0x26, "SnapToEdge up"},
                  {0, mcWin, 0x28, "SnapToEdge down"},
                  {0, mcAlt, 0x20, "ShowMenu client-menu"},
                  {0, mcNone, 0xAE, "pactl set-sink-volume @DEFAULT_SINK@ -5%"},
                  {0, mcNone, 0xAF, "pactl set-sink-volume @DEFAULT_SINK@ +5%"}});
  // Four keybinds the reader skips, each noted at its own line: two modifiers outside the four
  // tested, a letter that is no modifier, and a chain of keys.
  ExpectNotes(reading, {{file + ":13", "Mod5 is no modifier the probe tests"},
                        {file + ":14", "Mod3 is no modifier the probe tests"},
                        {file + ":15", "\"w\" is no modifier"},
                        {file + ":16", "a chain of keys"}});
}

TEST(WaylandReaders, LabwcHasItsDefaultsWhereNoKeybindIsWritten) {
  struct TCase {
    const char* What;
    std::string Text;
    std::size_t Bindings;  // the defaults the probe tests are 14
    std::size_t Notes;
  };
  // Any text that writes no keybind, broken or not, keeps all 14 defaults, and broken XML adds one
  // note. A written keybind drops them, leaving one binding, and a keybind whose action is None
  // binds nothing at all. A repeated default element adds the defaults once, not twice.
  const TCase cases[] = {
      {"no file", "", 14, 0},
      {"no keyboard section", "<labwc_config><theme/></labwc_config>", 14, 0},
      {"a keyboard section without keybinds",
       "<labwc_config><keyboard><repeatRate>30</repeatRate></keyboard></labwc_config>", 14, 0},
      {"broken XML", "<labwc_config><keyboard>", 14, 1},
      {"one keybind",
       "<labwc_config><keyboard><keybind key=\"W-x\"><action name=\"Close\"/></keybind></keyboard></labwc_config>", 1,
       0},
      {"a keybind that only unbinds",
       "<labwc_config><keyboard><keybind key=\"W-x\"><action name=\"None\"/></keybind></keyboard></labwc_config>", 0,
       0},
      {"two defaults in a row", "<labwc_config><keyboard><default/><default/></keyboard></labwc_config>", 14, 0},
  };
  for (const TCase& c : cases) {
    const TOwnerReading reading = ParseLabwcConfig(c.Text, "rc.xml", nullptr);
    // Listed prints the whole reading if a count is off.
    EXPECT_EQ(reading.Bindings.size(), c.Bindings) << c.What << "\n" << Listed(reading);
    EXPECT_EQ(reading.Notes.size(), c.Notes) << c.What << "\n" << Listed(reading);
  }
}

// ------------------------------------------------------------------ Wayfire

TEST(WaylandReaders, WayfireSampleConfiguration) {
  const std::string file = "/home/u/.config/wayfire.ini";
  // The sample file gives 41 bindings and 18 notes; some bindings are checked by program, and the
  // notes by kind.
  const TOwnerReading reading = ParseWayfireConfig(Fixture("wayfire.ini"), file, nullptr);
  EXPECT_EQ(reading.Bindings.size(), 41u) << Listed(reading);
  // One option can bind several activators: Win+Q and Alt with 0x73 both run core close_top_view.
  const std::map<std::string, std::string> some = {
      {Combo(mcWin, 'Q'), "core close_top_view"},
      {Combo(mcAlt, 0x73), "core close_top_view"},
      {Combo(mcWin, 0x0D), "alacritty"},
      {Combo(mcShiftWin, 0x0D), "wofi"},
      {Combo(mcShift, 0x2C), "slurp | grim -g - $(date '+%F_%T').webp"},
      {Combo(mcNone, 0xAF), "amixer set Master 5%+"},
      {Combo(mcWin, 0x65), "grid slot_c"},
      {Combo(mcAltShift, 0x09), "switcher prev_view"},
      {Combo(mcCtrlShiftWin, 0x28), "vswitch with_win_down"},
      {Combo(mcWin, 'E'), "expo toggle"},
  };
  for (const auto& [combination, program] : some) {
    // find_if takes the first binding with the combination, so a combination bound twice is
    // checked by its first program.
    const auto found = std::find_if(reading.Bindings.begin(), reading.Bindings.end(),
                                    [&](const TOwnerBinding& b) { return Combo(b.Chord, b.KeyCode) == combination; });
    ASSERT_NE(found, reading.Bindings.end()) << combination << "\n" << Listed(reading);
    EXPECT_EQ(found->Program, program) << combination;
    EXPECT_EQ(found->Holder, "wayfire");
    EXPECT_EQ(found->File, file);
  }
  // Mouse buttons (move, resize, wrot, cube), modifiers alone (zoom, alpha,
  // the shell's menu), keys the probe does not test (brightness) and Expo's
  // keys while it shows.
  std::size_t buttons = 0, alone = 0, untested = 0, expo = 0;
  // A note adds to every count whose phrase it holds, a bool counting as 0 or 1; the four counts,
  // 4 + 3 + 2 + 9, add up to the 18 notes checked below.
  for (const std::string& note : reading.Notes) {
    buttons += note.find("a mouse button") != std::string::npos;
    alone += note.find("a modifier alone") != std::string::npos;
    untested += note.find("none of the keys the probe tests") != std::string::npos;
    expo += note.find("only while Expo shows") != std::string::npos;
  }
  EXPECT_EQ(buttons, 4u);
  EXPECT_EQ(alone, 3u);
  EXPECT_EQ(untested, 2u);
  EXPECT_EQ(expo, 9u);
  EXPECT_EQ(reading.Notes.size(), 18u) << Listed(reading);
}

TEST(WaylandReaders, WayfirePluginsCommandsAndEveryFormOfActivator) {
  const std::string file = "wayfire.ini";
  const TOwnerReading reading = ParseWayfireConfig(Fixture("wayfire-plugins.ini"), file, nullptr);
  // One line with two activators for one command gives two bindings with the same line; a "#"
  // inside a command is kept as text.
  ExpectBindings(reading, "Wayfire", file, "wayfire",
                 {{6, mcWin, 'Q', "core close_top_view"},
                  {6, mcAlt, 0x73, "core close_top_view"},
                  {9, mcWin, 0x0D, "foot # not a comment"},
                  {11, mcNone, 0xAF, "pamixer -i 5"},
                  {13, mcAltCtrl, 'L', "swaylock"},
                  {22, mcWin, 0x65, "grid slot_c"},
                  {27, mcShiftWin, 0x7A, "wm-actions toggle_fullscreen"}});
  // One line gives two notes: a mouse button under lower-case <super>, and the spelling "<Super>",
  // which the reader takes as no modifier. Hotspots and edge swipes are noted as gestures, and a
  // section of a plugin that is not loaded is skipped with a note.
  ExpectNotes(reading, {{file + ":15", "<super>: a modifier alone"},
                        {file + ":17", "binding_orphan: no command_orphan"},
                        {file + ":18", "<super> BTN_MIDDLE: a mouse button"},
                        {file + ":18", "\"<Super>\" is no modifier"},
                        {file + ":22", "hotspot top-left 10x10 500: a touch gesture or screen corner"},
                        {file + ":24", "edge-swipe left 3: a touch gesture or screen corner"},
                        {file + ":30", "[expo]: the plugin is not loaded"}});
}

// Names are read only in upper case with the KEY_ prefix. F1 to F24 give 0x70 to 0x87 (0x70 + 23 =
// 0x87), while F25, the Meta key itself, brightness, malformed names and buttons give 0.
TEST(WaylandReaders, WayfireKeyNames) {
  // clang-format off
  const std::pair<const char*, int> names[] = {
      {"KEY_A", 'A'},      {"KEY_0", '0'},            {"KEY_F1", 0x70},        {"KEY_F24", 0x87},
      {"KEY_F25", 0},      {"KEY_KP0", 0x60},         {"KEY_KPPLUS", 0x6B},    {"KEY_ENTER", 0x0D},
      {"KEY_ESC", 0x1B},   {"KEY_SYSRQ", 0x2C},       {"KEY_LEFTBRACE", 0xDB}, {"KEY_PLAYPAUSE", 0xB3},
      {"KEY_LEFTMETA", 0}, {"KEY_BRIGHTNESSUP", 0},   {"KEY_", 0},             {"KEY_AA", 0},
      {"A", 0},            {"key_a", 0},              {"KEY_F1X", 0},          {"BTN_LEFT", 0},
  };
  // clang-format on
  for (const auto& [name, key] : names) EXPECT_EQ(EvdevKeyNameToVirtualKey(name), key) << name;
}

// ------------------------------------------------------------------ niri

TEST(WaylandReaders, NiriBindsIncludesAndTheModKey) {
  const std::string file = "/home/u/.config/niri/config.kdl";
  const std::string included = "/home/u/.config/niri/binds.kdl";
  std::vector<std::string> asked;
  // The loader records each path asked for and serves only binds.kdl; nullopt stands for a file
  // that does not exist.
  const TIncludeLoader loader = [&](const std::string& path, std::string&) -> std::optional<std::string> {
    asked.push_back(path);
    if (path == included) return Fixture("niri-binds.kdl");
    return std::nullopt;
  };
  // Relative include names resolve against the including file's folder, as the asked paths show.
  const TOwnerReading reading = ReadNiriConfig(Fixture("niri-config.kdl"), file, TestKeyCodes, loader);
  // Mod is Alt here; Mod+Q of line 15 is bound anew in binds.kdl.
  ExpectBindings(reading, "niri", file, "niri",
                 {{7, mcAlt, 'T', "alacritty -e fish"},
                  {8, mcShiftWin, 0xBF, "show-hotkey-overlay"},
                  {9, mcAltCtrl, 0x2E, "quit"},
                  {10, mcNone, 0xAD, "wpctl set-mute @DEFAULT_AUDIO_SINK@ toggle"},
                  {16, mcWin, 0x22, "focus-workspace-down"},
                  {17, mcAltShift, 'E', "quit"},
                  {24, mcAlt, '1', "focus-workspace 1"}});
  // An included file's bindings carry its own path and lines.
  ExpectBindings(reading, "niri", included, "niri",
                 {{2, mcAlt, 'Q', "foot"}, {3, mcCtrlShift, 0x0D, "sh -c \"echo hi\""}});
  ExpectNotes(reading, {{file + ":12", "a mouse button or scrolling"},
                        {file + ":13", "Mod5 is no modifier the probe tests"},
                        {file + ":14", "\"Hyper\" is no modifier"},
                        {file + ":22", "include gone.kdl: no such file"}});
  // Includes are asked for in the order the file names them, each by absolute path.
  EXPECT_EQ(asked,
            (std::vector<std::string>{included, "/home/u/.config/niri/missing.kdl", "/home/u/.config/niri/gone.kdl"}));
}

TEST(WaylandReaders, NiriIncludesThatCannotBeFollowed) {
  struct TCase {
    const char* What;
    std::map<std::string, std::string> Files;  // by path; "/c.kdl" is the main file
    std::string Note;                          // the first note, or none
    std::size_t Bindings;
  };
  // Each case sets the main file /c.kdl and what it includes. A file that includes itself,
  // directly or through another, is noted at the include. c.kdl through c9.kdl are ten files deep,
  // and the eleventh, c10.kdl, is refused, so its Mod+D is never read while c9.kdl's Mod+C is. A
  // broken included file stops only itself, and c.kdl's Mod+F is still read. Each case leaves one
  // binding.
  const TCase cases[] = {
      {"itself",
       {{"/c.kdl", "include \"c.kdl\"\nbinds { Mod+A { x; } }"}},
       "/c.kdl:1: include c.kdl: the file includes itself",
       1},
      {"each other",
       {{"/c.kdl", "include \"d.kdl\""}, {"/d.kdl", "include \"/c.kdl\"\nbinds { Mod+B { x; } }"}},
       "/d.kdl:1: include /c.kdl: the file includes itself",
       1},
      {"eleven deep",
       {{"/c.kdl", "include \"c1.kdl\""},
        {"/c1.kdl", "include \"c2.kdl\""},
        {"/c2.kdl", "include \"c3.kdl\""},
        {"/c3.kdl", "include \"c4.kdl\""},
        {"/c4.kdl", "include \"c5.kdl\""},
        {"/c5.kdl", "include \"c6.kdl\""},
        {"/c6.kdl", "include \"c7.kdl\""},
        {"/c7.kdl", "include \"c8.kdl\""},
        {"/c8.kdl", "include \"c9.kdl\""},
        {"/c9.kdl", "include \"c10.kdl\"\nbinds { Mod+C { x; } }"},
        {"/c10.kdl", "binds { Mod+D { x; } }"}},
       "/c9.kdl:1: include c10.kdl: includes nest deeper than niri takes",
       1},
      {"no file named", {{"/c.kdl", "include\nbinds { Mod+E { x; } }"}}, "/c.kdl:1: an include without a file", 1},
      {"broken, then binds",
       {{"/c.kdl", "include \"d.kdl\"\nbinds { Mod+F { x; } }"}, {"/d.kdl", "binds { Mod+G { x; }"}},
       "/d.kdl:1: not read from here on: a block is not closed",
       1},
  };
  for (const TCase& c : cases) {
    // Serves the case's files by exact path; a relative name resolves under "/", the main file's
    // folder.
    const TIncludeLoader loader = [&](const std::string& path, std::string&) -> std::optional<std::string> {
      const auto found = c.Files.find(path);
      return found == c.Files.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    const TOwnerReading reading = ReadNiriConfig(c.Files.at("/c.kdl"), "/c.kdl", nullptr, loader);
    ASSERT_FALSE(reading.Notes.empty()) << c.What;
    // The first note must start with the expected text.
    EXPECT_EQ(reading.Notes.front().rfind(c.Note, 0), 0u) << c.What << "\n" << Listed(reading);
    EXPECT_EQ(reading.Bindings.size(), c.Bindings) << c.What << "\n" << Listed(reading);
  }
  // Without a loader (as the fuzz target reads), includes are noted and skipped.
  const TOwnerReading alone = ParseNiriConfig("include \"x.kdl\"\n", "/c.kdl", nullptr);
  ASSERT_EQ(alone.Notes.size(), 1u);
  // Without a loader, the include is skipped with a note and nothing is asked for.
  EXPECT_EQ(alone.Notes[0], "/c.kdl:1: include x.kdl: not followed; skipped");
}

// What KDL reads: the first bind's key and program, or the first note.
TEST(WaylandReaders, NiriKdlSyntax) {
  struct TCase {
    std::string Text;
    std::string Outcome;
  };
  const TCase cases[] = {
      {"binds { Mod+A { spawn \"a\"; }; Mod+B { spawn \"b\"; } }", "1 Win 0x41 a"},
      {"binds {\n  Mod+A { spawn \"\\\"quoted\\\" \\u{48}\"; }\n}", "2 Win 0x41 \"quoted\" H"},
      {"binds { \"Mod+A\" { spawn r##\"a\"#b\"##; } }", "1 Win 0x41 a\"#b"},
      {"/* a /* nested */ comment */ binds { Mod+A { close-window; } }", "1 Win 0x41 close-window"},
      {"binds /-{ Mod+A { x; } } { Mod+B { y; } }", "1 Win 0x42 y"},
      {"binds { Mod+A /-repeat=false { y; } }", "1 Win 0x41 y"},
      {"(section)binds { (key)Mod+A { (act)x 1 2; } }", "1 Win 0x41 x 1 2"},
      {"binds \\\n{ Mod+A { x; } }", "2 Win 0x41 x"},
      {"binds { mod+a { x; } }", "1 Win 0x41 x"},
      {"binds { Mod+A { x; }", "note /c.kdl:1: not read from here on: a block is not closed"},
      {"binds { Mod+A { spawn \"a; } }", "note /c.kdl:1: not read from here on: a string is not closed"},
      {"binds { Mod+A { spawn \"\\q\"; } }", "note /c.kdl:1: not read from here on: an unknown escape in a string"},
      {"}", "note /c.kdl:1: not read from here on: a \"}\" without its block"},
      {"binds { Mod+ { x; } }", "note /c.kdl:1: Mod+: no key; skipped"},
      {"binds { Mod+A }", "1 Win 0x41 "},
      {"binds { Mod+A\n}", "1 Win 0x41 "},
      {std::string(200, '{'), "note /c.kdl:1: not read from here on: \"{\" where a name or value belongs"},
      {[] {
         // Builds "a{" a hundred times, a hundred nested nodes with none closed; the expected note
         // is the depth limit, not the unclosed blocks.
         std::string deep;
         for (int i = 0; i < 100; ++i) deep += "a{";
         return deep;
       }(),
       "note /c.kdl:1: not read from here on: nodes nest deeper than the reader takes"},
  };
  for (const TCase& c : cases) {
    const TOwnerReading reading = ParseNiriConfig(c.Text, "/c.kdl", nullptr);
    std::string outcome;
    // The outcome is the first binding as "line chord key program", else "note " and the first
    // note, else empty.
    if (!reading.Bindings.empty()) {
      const TOwnerBinding& b = reading.Bindings.front();
      outcome = std::to_string(b.Line) + " " + Combo(b.Chord, b.KeyCode) + " " + b.Program;
    } else if (!reading.Notes.empty()) {
      outcome = "note " + reading.Notes.front();
    }
    EXPECT_EQ(outcome, c.Outcome) << c.Text;
  }
}

// ------------------------------------------------------------------ COSMIC

TEST(WaylandReaders, CosmicCustomShortcutsReplaceAndDisableTheDefaults) {
  const std::string defaults = "/usr/share/cosmic/com.system76.CosmicSettings.Shortcuts/v1/defaults";
  const std::string custom = "/home/u/.config/cosmic/com.system76.CosmicSettings.Shortcuts/v1/custom";
  // Defaults and custom file are read together: the custom file replaces or disables some
  // defaults, so four of the six the defaults file gives alone remain, and each binding keeps the
  // file it came from.
  const TOwnerReading reading =
      ReadCosmicShortcuts({{defaults, Fixture("cosmic-defaults")}, {custom, Fixture("cosmic-custom")}}, TestKeyCodes);
  ExpectBindings(reading, "COSMIC", defaults, "cosmic-comp",
                 {{4, mcShiftWin, 'Q', "Close"},
                  {6, mcWin, '1', "Workspace(1)"},
                  {8, mcNone, 0x2C, "System(Screenshot)"},
                  {10, mcWin, 0xBF, "System(Launcher)"}});
  ExpectBindings(reading, "COSMIC", custom, "cosmic-comp",
                 {{2, mcWin, 'T', "My terminal"}, {15, mcAltCtrl, 0x0D, "xterm"}});
  // Notes of both files remain, each naming its own file and line.
  ExpectNotes(reading, {{defaults + ":7", "Super: a modifier alone"},
                        {defaults + ":9", "none of the keys the probe tests"},
                        {custom + ":22", "\"Hyper\" is no modifier"}});

  // The defaults alone: Super+T and Alt+F4 as COSMIC ships them.
  const TOwnerReading alone = ParseCosmicShortcuts(Fixture("cosmic-defaults"), defaults, TestKeyCodes);
  EXPECT_EQ(alone.Bindings.size(), 6u) << Listed(alone);
}

TEST(WaylandReaders, CosmicRonSyntax) {
  struct TCase {
    std::string Text;
    std::string Outcome;  // the first binding, or the first note
  };
  // Cases of RON syntax: a leading #![...] attribute, nested comments, raw strings, a trailing
  // comma, and keycode given bare or in Some(...) and mapped by TestKeyCodes (24 gives 'Q', 0x51).
  // A description replaces the action as the program, and Spawn gives its command. Entries that
  // cannot be bindings are noted one by one, a syntax error notes that the whole text was not
  // read, and a top level that is no map is noted without a line.
  const TCase cases[] = {
      {"{(modifiers:[Super],key:\"a\"):Close}", "1 Win 0x41 Close"},
      {"#![enable(implicit_some)]\n{ (modifiers: [Ctrl], key: \"a\", description: \"d\"): Close }", "2 Ctrl 0x41 d"},
      {"{ /* c /* d */ */ (modifiers: [Alt], key: r#\"b\"#): Spawn(\"x \\\"y\\\"\"), }", "1 Alt 0x42 x \"y\""},
      {"{ (modifiers: [Shift], keycode: Some(24)): Workspace(2) }", "1 Shift 0x51 Workspace(2)"},
      {"{ (modifiers: [Shift], keycode: 99): Close }",
       "note f:1: Shift+key code 99: key code 99 is not on this keyboard's map"},
      {"{ (modifiers: [Shift], keycode: x9): Close }", "note f:1: key code x9 is no number"},
      {"{ (key: \"a\"): Close }", "note f:1: a binding without its modifiers"},
      {"{ \"a\": Close }", "note f:1: no binding"},
      {"[1, 2]", "note f: not read: no map of bindings to actions"},
      {"{ (modifiers: [Super], key: \"a\"): Close", "note f:1: not read, the RON is broken: \",\" or \"}\" expected"},
      {"{ (modifiers: [Super], key: \"a): Close }", "note f:1: not read, the RON is broken: a string is not closed"},
      {"{ (modifiers: [Super]) Close }", "note f:1: not read, the RON is broken: \":\" expected"},
      {"{} {}", "note f:1: not read, the RON is broken: more text after the value"},
      {"", "note f:1: not read, the RON is broken: the text ends where a value belongs"},
      {std::string(100, '['), "note f:1: not read, the RON is broken: values nest deeper than the reader takes"},
      {"{}", ""},
  };
  for (const TCase& c : cases) {
    const TOwnerReading reading = ParseCosmicShortcuts(c.Text, "f", TestKeyCodes);
    std::string outcome;
    if (!reading.Bindings.empty()) {
      const TOwnerBinding& b = reading.Bindings.front();
      outcome = std::to_string(b.Line) + " " + Combo(b.Chord, b.KeyCode) + " " + b.Program;
    } else if (!reading.Notes.empty()) {
      outcome = "note " + reading.Notes.front();
    }
    // An empty expected outcome demands no binding and no note; otherwise only the start has to
    // match, since notes may run on past the expected text.
    if (c.Outcome.empty()) {
      EXPECT_EQ(outcome, "") << c.Text;
    } else {
      EXPECT_EQ(outcome.substr(0, c.Outcome.size()), c.Outcome) << c.Text;
    }
  }
}

// ------------------------------------------------------------------ KWin

TEST(WaylandReaders, KwinModifierOnlyShortcutsAreDeclaredForTheModifierKeysAlone) {
  const std::string system = "/etc/xdg/kwinrc";
  const std::string user = "/home/u/.config/kwinrc";
  // Only the user's file is given.
  const TOwnerReading reading = ReadKwinModifierOnlyShortcuts({{user, Fixture("kwinrc")}});
  // A modifier-only shortcut gives two bindings with no modifier, one for the left key and one for
  // the right, both at the entry's line: 0x5B and 0x5C, then 0xA4 and 0xA5, named by the
  // CombinationText checks below.
  ExpectBindings(reading, KwinModifierOnlySource, user, "kwin_wayland",
                 {{5, mcNone, 0x5B, "invokeShortcut Overview (org.kde.kglobalaccel)"},
                  {5, mcNone, 0x5C, "invokeShortcut Overview (org.kde.kglobalaccel)"},
                  {6, mcNone, 0xA4, "toggleDisplay (org.kde.krunner)"},
                  {6, mcNone, 0xA5, "toggleDisplay (org.kde.krunner)"}});
  EXPECT_EQ(CombinationText(mcNone, 0x5B), "LWin");
  EXPECT_EQ(CombinationText(mcNone, 0xA5), "RAlt");

  struct TCase {
    const char* What;
    std::vector<TConfigText> Files;
    std::string Outcome;  // the first binding's keys, place and program; empty for none
  };
  // A value holds comma-separated fields; the program is the fourth field plus any further ones as
  // arguments, then the first field in parentheses, so "u,/p,i,users" gives "users (u)". "\,"
  // keeps a comma inside its field. With no such group, Meta opens the launcher from no file
  // (":0"). An empty value switches a key off and fewer than four fields give nothing. For each
  // key the user's file wins over the system's, which still counts for keys the user's file does
  // not set. Spaces around "=" and a "[$i]" mark after the group are accepted.
  const TCase cases[] = {
      {"no file: Meta opens Plasma's launcher", {}, "LWin :0 activateLauncherMenu (org.kde.plasmashell)"},
      {"another group only",
       {{user, "[Windows]\nMeta=a,b,c,d\n"}},
       "LWin :0 activateLauncherMenu (org.kde.plasmashell)"},
      {"Meta switched off", {{user, "[ModifierOnlyShortcuts]\nMeta=\n"}}, ""},
      {"too short a call", {{user, "[ModifierOnlyShortcuts]\nMeta=a,b,c\n"}}, ""},
      {"the user's file over the system's",
       {{system, "[ModifierOnlyShortcuts]\nMeta=s,/p,i,systems\n"},
        {user, "[ModifierOnlyShortcuts]\nMeta=u,/p,i,users\n"}},
       "LWin " + user + ":2 users (u)"},
      {"the system's where the user's says nothing",
       {{system, "[ModifierOnlyShortcuts]\nMeta=s,/p,i,systems\n"}, {user, "[ModifierOnlyShortcuts]\nShift=\n"}},
       "LWin " + system + ":2 systems (s)"},
      {"escapes and arguments",
       {{user, "[ModifierOnlyShortcuts][$i]\nControl = a,/b,c,call,one\\,two,\\sthree\nMeta=\n"}},
       "LCtrl " + user + ":2 call one,two three (a)"},
  };
  for (const TCase& c : cases) {
    const TOwnerReading read = ReadKwinModifierOnlyShortcuts(c.Files);
    std::string outcome;
    if (!read.Bindings.empty()) {
      const TOwnerBinding& b = read.Bindings.front();
      outcome = CombinationText(b.Chord, b.KeyCode) + " " + b.File + ":" + std::to_string(b.Line) + " " + b.Program;
    }
    EXPECT_EQ(outcome, c.Outcome) << c.What;
    // No case here produces a note.
    EXPECT_TRUE(read.Notes.empty()) << c.What;
  }
}

// ------------------------------------------------------------------ Hyprland

TEST(WaylandReaders, HyprlandSocketPlaces) {
  // Two places are tried in order, under the runtime folder and then under /tmp; with no runtime
  // folder only /tmp is tried, and with no instance signature none is.
  EXPECT_EQ(owners::HyprlandSocketPaths("/run/user/1000", "abc_123"),
            (std::vector<std::string>{"/run/user/1000/hypr/abc_123/.socket.sock", "/tmp/hypr/abc_123/.socket.sock"}));
  EXPECT_EQ(owners::HyprlandSocketPaths("", "abc"), (std::vector<std::string>{"/tmp/hypr/abc/.socket.sock"}));
  EXPECT_TRUE(owners::HyprlandSocketPaths("/run/user/1000", "").empty());
}

// The binds that are on, as the documented replies of "j/binds", "j/submap"
// and "j/globalshortcuts" give them.
TEST(WaylandReaders, HyprlandBindsOfTheActiveSubmap) {
  // The modmask bits, as the expectations read them: 1 is Shift, 4 Ctrl, 8 Alt and 64 Super (Win),
  // while 32 is MOD3, which the probe does not test. Bits 2 and 16 are dropped without a note, so
  // 19 reads as Shift. This makes 65 Shift+Win and 12 Alt+Ctrl. The last two entries, a string and
  // an object without key or mask, count as unreadable.
  const std::string binds = R"([
    {"locked": false, "mouse": false, "release": false, "repeat": false, "non_consuming": false,
     "modmask": 64, "submap": "", "key": "Q", "keycode": 0, "catch_all": false, "dispatcher": "exec", "arg": "kitty"},
    {"modmask": 65, "submap": "", "key": "RETURN", "keycode": 0, "dispatcher": "exec", "arg": "foot  --server"},
    {"modmask": 12, "submap": "", "key": "", "keycode": 24, "dispatcher": "killactive", "arg": ""},
    {"modmask": 64, "submap": "", "key": "mouse:272", "keycode": 0, "mouse": true, "dispatcher": "movewindow", "arg": ""},
    {"modmask": 64, "submap": "resize", "key": "right", "keycode": 0, "dispatcher": "resizeactive", "arg": "10 0"},
    {"modmask": 0, "submap": "resize", "key": "escape", "keycode": 0, "dispatcher": "submap", "arg": "reset"},
    {"modmask": 0, "submap": "resize", "key": "catchall", "keycode": 0, "catch_all": true, "dispatcher": "exec", "arg": ""},
    {"modmask": 0, "submap": "", "key": "XF86AudioMute", "keycode": 0, "submap_universal": "true", "dispatcher": "exec", "arg": "pamixer -t"},
    {"modmask": 96, "submap": "", "key": "a", "keycode": 0, "dispatcher": "exec", "arg": "mod3"},
    {"modmask": 19, "submap": "", "key": "F5", "keycode": 0, "dispatcher": "exec", "arg": "locks"},
    {"modmask": 64, "submap": "", "key": "E", "keycode": 0, "has_description": true, "description": "Files", "dispatcher": "exec", "arg": "thunar"},
    {"modmask": 68, "submap": "", "key": "R", "keycode": 0, "dispatcher": "global", "arg": "obs:record"},
    {"modmask": 68, "submap": "", "key": "P", "keycode": 0, "dispatcher": "pin", "arg": ""},
    {"modmask": 64, "submap": "", "key": "plus", "keycode": 0, "dispatcher": "exec", "arg": "shifted"},
    "not a bind", {"submap": ""}
  ])";
  // 16 entries: 14 binds and 2 unreadable.
  const owners::THyprlandBinds parsed = owners::ParseHyprlandBinds(binds);
  ASSERT_EQ(parsed.Problem, "");
  EXPECT_EQ(parsed.Binds.size(), 14u);
  EXPECT_EQ(parsed.Unreadable, 2u);
  // The registered global shortcuts give descriptions to "global" binds.
  const owners::THyprlandGlobalShortcuts registered = owners::ParseHyprlandGlobalShortcuts(
      R"([{"name": "obs:record", "description": "Start recording"}, {"name": "other:x", "description": ""}])");
  ASSERT_EQ(registered.Problem, "");

  // The main submap is "". An exec bind gives its argument with runs of spaces closed up ("foot
  // --server" becomes "foot --server"). Other dispatchers give their name and argument, a
  // description replaces both, and a global bind adds the registered description in parentheses.
  // Keycode 24 with no key name maps through TestKeyCodes to 'Q'. Binds of other submaps are left
  // out, while the universal one shows in every submap.
  const TOwnerReading normal = owners::ReadHyprlandBinds(parsed.Binds, "", registered, TestKeyCodes);
  ExpectBindings(normal, "Hyprland IPC", "", "Hyprland",
                 {{0, mcWin, 'Q', "kitty"},
                  {0, mcShiftWin, 0x0D, "foot --server"},
                  {0, mcAltCtrl, 'Q', "killactive"},
                  {0, mcNone, 0xAD, "pamixer -t"},
                  {0, mcShift, 0x74, "locks"},
                  {0, mcWin, 'E', "Files"},
                  {0, mcCtrlWin, 'R', "obs:record (Start recording)"},
                  {0, mcCtrlWin, 'P', "pin"}});
  // Notes spell the bind in the compositor's own terms, as in "SUPER, mouse:272".
  ExpectNotes(normal, {{"Hyprland IPC", "SUPER, mouse:272: a mouse button"},
                       {"Hyprland IPC", "SUPER MOD3, a: MOD3 is no modifier the probe tests"},
                       {"Hyprland IPC", "SUPER, plus: the key is none of the keys the probe tests"}});

  // In the resize submap: its binds, and those bound in every submap.
  const TOwnerReading resize = owners::ReadHyprlandBinds(parsed.Binds, "resize", registered, TestKeyCodes);
  ExpectBindings(
      resize, "Hyprland IPC", "", "Hyprland",
      {{0, mcWin, 0x27, "resizeactive 10 0"}, {0, mcNone, 0x1B, "submap reset"}, {0, mcNone, 0xAD, "pamixer -t"}});
  // A catch-all binds no single key and is noted instead.
  ExpectNotes(resize, {{"Hyprland IPC", ", catchall: a submap's catch-all takes every key"}});

  // A key code not on the keyboard's map.
  const TOwnerReading unmapped = owners::ReadHyprlandBinds(parsed.Binds, "", registered, nullptr);
  EXPECT_EQ(unmapped.Bindings.size(), 7u);
  EXPECT_NE(Listed(unmapped).find("CTRL ALT, code:24: key code 24 is not on this keyboard's map"), std::string::npos)
      << Listed(unmapped);
}

TEST(WaylandReaders, HyprlandRepliesThatAreNotAsDocumented) {
  struct TCase {
    const char* Reply;
    std::string BindsProblem, SubmapProblem, ShortcutsProblem;
  };
  // Each reply goes through all three parsers, and an empty Problem means accepted. "[]" is a
  // valid empty list of binds or shortcuts but no submap name, and a JSON string is a submap name
  // but no list. Text that is not JSON, empty or cut short fails all three.
  const TCase cases[] = {
      {"unknown request", "the binds' reply is no JSON", "the submap's reply is no JSON",
       "the global shortcuts' reply is no JSON"},
      {"", "the binds' reply is no JSON", "the submap's reply is no JSON", "the global shortcuts' reply is no JSON"},
      {R"({"binds": []})", "the binds' reply holds no list", "the submap's reply is no name",
       "the global shortcuts' reply holds no list"},
      {R"([{"modmask": 64, "key": "Q")", "the binds' reply is no JSON", "the submap's reply is no JSON",
       "the global shortcuts' reply is no JSON"},
      {"[]", "", "the submap's reply is no name", ""},
      {R"("resize")", "the binds' reply holds no list", "", "the global shortcuts' reply holds no list"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(owners::ParseHyprlandBinds(c.Reply).Problem, c.BindsProblem) << c.Reply;
    EXPECT_EQ(owners::ParseHyprlandSubmap(c.Reply).Problem, c.SubmapProblem) << c.Reply;
    EXPECT_EQ(owners::ParseHyprlandGlobalShortcuts(c.Reply).Problem, c.ShortcutsProblem) << c.Reply;
  }
  // The submap named "default" reads as "", the name ReadHyprlandBinds takes for the main submap;
  // the reply's trailing newline is accepted.
  EXPECT_EQ(owners::ParseHyprlandSubmap("\"default\"\n").Name, "");
  EXPECT_EQ(owners::ParseHyprlandSubmap("\"resize\"\n").Name, "resize");
  // A modifier mask or key code that is no number of 32 bits makes an entry no bind.
  EXPECT_EQ(
      owners::ParseHyprlandBinds(R"([{"modmask": -1, "key": "Q"}, {"modmask": 4294967296, "key": "Q"}])").Unreadable,
      2u);
}

// ------------------------------------------------------------------ all of them

// Files cut short anywhere are read as far as they go, never with an
// exception or worse, and what they give names keys the probe tests.
TEST(WaylandReaders, EveryTruncationOfTheFixturesIsReadQuietly) {
  // Each reader is paired with a fixture in its syntax; all share the TOwnerParser form of text,
  // file name and key-code function.
  const std::pair<const char*, TOwnerParser> files[] = {{"labwc-rc.xml", ParseLabwcConfig},
                                                        {"wayfire-plugins.ini", ParseWayfireConfig},
                                                        {"niri-config.kdl", ParseNiriConfig},
                                                        {"cosmic-custom", ParseCosmicShortcuts},
                                                        {"kwinrc", ParseKwinModifierOnlyShortcuts}};
  for (const auto& [name, parser] : files) {
    const std::string text = Fixture(name);
    std::size_t bindings = 0;
    // Every prefix of the fixture, from empty to whole, is parsed; an exception escaping a parser
    // fails the test.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const TOwnerReading reading = parser(text.substr(0, length), "f", TestKeyCodes);
      // A key code of 0 would be a binding on no key the probe tests.
      for (const TOwnerBinding& b : reading.Bindings) EXPECT_NE(b.KeyCode, 0) << name << " cut at " << length;
      bindings = reading.Bindings.size();
    }
    // After the loop, bindings holds the count for the whole text, which must not be zero so that
    // the fixture reaches the binding code at all.
    EXPECT_GT(bindings, 0u) << name;
  }
}

// The compositors' sources look at the process table once per reading between
// them, and anew for every reading: a compositor that starts shows at once.
TEST(WaylandSources, TheProcessTableIsLookedAtOncePerReading) {
  testing::TTempFolder home;
  // The configuration folders point into an empty temporary folder and the instance signature is
  // unset, so no file or socket gives bindings. Fakes replace the desktop shortcuts and the
  // process table, which starts with only "bash".
  testing::TScopedVariable configHome("XDG_CONFIG_HOME", home.Text(""));
  testing::TScopedVariable configDirs("XDG_CONFIG_DIRS", home.Text("none"));
  testing::TScopedVariable signature("HYPRLAND_INSTANCE_SIGNATURE", std::nullopt);
  fakes::TFakeDesktopShortcuts desktop;
  fakes::TFakeProcessTable processes({"bash"});
  const TOwnerSources sources = WaylandCompositorSources(nullptr);
  EXPECT_EQ(TOwnerIndex::Read(sources).Bindings().size(), 0u);
  // One look at the table for the first reading.
  EXPECT_EQ(processes.Calls, 1);
  // labwc starts: its defaults are held from the next reading on, which the
  // index checks against the process table once more.
  processes.Names.push_back("labwc");
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  // 14 bindings, the labwc defaults, since no rc.xml exists under the temporary folder.
  EXPECT_EQ(index.Bindings().size(), 14u);
  // Two more calls for this reading, from 1 to 3: the sources' one look and the index's check.
  EXPECT_EQ(processes.Calls, 3);
  // Seven sources, with labwc second and found.
  ASSERT_EQ(index.Sources().size(), 7u);
  EXPECT_EQ(index.Sources()[1].Name, "labwc");
  EXPECT_TRUE(index.Sources()[1].Found);
}

}  // namespace
}  // namespace qv
