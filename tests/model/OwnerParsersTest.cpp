// The readers of the X hotkey programs' configuration files, each on a small
// fixture file holding the forms that are easy to get wrong, and on broken files.

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "model/owners/ConfigKeyNames.h"
#include "model/HotkeyText.h"
#include "model/owners/OwnerParsing.h"

namespace qv {
namespace {

// A binding as the tests write it down.
struct TExpected {
  int Line;
  std::string Combination;  // as the results list writes it
  std::string Program;
  std::string Holder;
};

std::string FixturePath(const std::string& name) { return testing::ExecutableDir() + "owner-fixtures/" + name; }

std::string Fixture(const std::string& name) {
  const std::string text = testing::ReadBytes(FixturePath(name));
  EXPECT_FALSE(text.empty()) << "fixture missing: " << name;
  return text;
}

// The key codes of an evdev keyboard that the fixtures use.
int TestKeyCodes(std::uint32_t keyCode) {
  static const std::map<std::uint32_t, int> codes = {{41, 'F'}, {28, 'T'}, {36, 0x0D}};
  const auto found = codes.find(keyCode);
  return found == codes.end() ? 0 : found->second;
}

void ExpectBindings(const TOwnerReading& reading, const std::string& source, const std::string& file,
                    const std::vector<TExpected>& expected) {
  ASSERT_EQ(reading.Bindings.size(), expected.size()) << [&] {
    std::string all;
    for (const TOwnerBinding& b : reading.Bindings)
      all += std::to_string(b.Line) + " " + CombinationText(b.Chord, b.KeyCode) + " = " + b.Program + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TOwnerBinding& b = reading.Bindings[i];
    const TExpected& e = expected[i];
    EXPECT_EQ(b.Line, e.Line) << i;
    EXPECT_EQ(CombinationText(b.Chord, b.KeyCode), e.Combination) << "line " << e.Line;
    EXPECT_EQ(b.Program, e.Program) << "line " << e.Line;
    EXPECT_EQ(b.Holder, e.Holder) << "line " << e.Line;
    EXPECT_EQ(b.Source, source);
    EXPECT_EQ(b.File, file);
    EXPECT_FALSE(b.Running) << "the readers leave the running state to the index";
  }
}

// Each note names the file and the line, and says what was skipped.
void ExpectNotes(const TOwnerReading& reading, const std::string& file,
                 const std::vector<std::pair<int, std::string>>& expected) {
  ASSERT_EQ(reading.Notes.size(), expected.size()) << [&] {
    std::string all;
    for (const std::string& note : reading.Notes) all += note + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [line, words] = expected[i];
    const std::string prefix = file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
    EXPECT_EQ(reading.Notes[i].rfind(prefix, 0), 0u) << reading.Notes[i];
    EXPECT_NE(reading.Notes[i].find(words), std::string::npos) << reading.Notes[i] << " lacks " << words;
  }
}

TEST(OwnerParsers, XbindkeysKeysymAndCodeForms) {
  const std::string file = "/home/u/.xbindkeysrc";
  const TOwnerReading reading = ParseXbindkeysConfig(Fixture("xbindkeysrc"), file, TestKeyCodes);
  ExpectBindings(reading, "xbindkeys", file,
                 {{5, "Alt+Ctrl+T", "xterm", "xbindkeys"},
                  // m:0x14 is Control with Num Lock (Mod2), which xbindkeys ignores; c:41 is F.
                  {8, "Ctrl+F", "firefox --new-window", "xbindkeys"},
                  {11, "Win+Mute", "pavucontrol", "xbindkeys"},
                  {20, "Ctrl+Shift+Q", "release run", "xbindkeys"},
                  {23, "Shift+Win+Space", "rofi -show run", "xbindkeys"}});
  ExpectNotes(reading, file, {{14, "mouse button"}, {17, "Mod5 is no modifier the probe tests"}});
}

TEST(OwnerParsers, XbindkeysKeyCodesNeedTheKeyboardMap) {
  const TOwnerReading reading = ParseXbindkeysConfig(Fixture("xbindkeysrc"), "rc", nullptr);
  EXPECT_EQ(reading.Bindings.size(), 4u);
  ASSERT_EQ(reading.Notes.size(), 3u);
  EXPECT_EQ(reading.Notes[0], "rc:8: m:0x14 + c:41: key code 41 is not on this keyboard's map; skipped");
}

TEST(OwnerParsers, XbindkeysMasks) {
  struct TCase {
    const char* Keys;
    const char* Combination;  // empty: skipped
  };
  const TCase cases[] = {
      {"m:0x4 + c:28", "Ctrl+T"},
      {"m:0x1 + c:36", "Shift+Enter"},
      {"m:0x48 + c:28", "Alt+Win+T"},
      {"m:0x12 + c:28", "T"},  // Lock and Num Lock only
      {"m:0x80 + c:28", ""},   // Mod5
      {"m:0xzz + c:28", ""},
      {"c:99", ""},  // not on the map
      {"Control + ", ""},
  };
  for (const TCase& c : cases) {
    const TOwnerReading reading = ParseXbindkeysConfig(std::string("\"cmd\"\n") + c.Keys + "\n", "rc", TestKeyCodes);
    if (*c.Combination) {
      ASSERT_EQ(reading.Bindings.size(), 1u) << c.Keys;
      EXPECT_EQ(CombinationText(reading.Bindings[0].Chord, reading.Bindings[0].KeyCode), c.Combination) << c.Keys;
      EXPECT_TRUE(reading.Notes.empty()) << c.Keys;
    } else {
      EXPECT_TRUE(reading.Bindings.empty()) << c.Keys;
      ASSERT_EQ(reading.Notes.size(), 1u) << c.Keys;
      EXPECT_EQ(reading.Notes[0].rfind("rc:2: ", 0), 0u) << reading.Notes[0];
    }
  }
}

TEST(OwnerParsers, SxhkdBracesExpandHotkeyAndCommandInStep) {
  const std::string file = "/home/u/.config/sxhkd/sxhkdrc";
  const TOwnerReading reading = ParseSxhkdConfig(Fixture("sxhkdrc"), file, TestKeyCodes);
  ExpectBindings(reading, "sxhkd", file,
                 {{2, "Win+Enter", "urxvt", "sxhkd"},
                  {5, "Win+1", "bspc desktop -f '^1'", "sxhkd"},
                  {5, "Win+2", "bspc desktop -f '^2'", "sxhkd"},
                  {5, "Win+3", "bspc desktop -f '^3'", "sxhkd"},
                  {5, "Shift+Win+1", "bspc node -d '^1'", "sxhkd"},
                  {5, "Shift+Win+2", "bspc node -d '^2'", "sxhkd"},
                  {5, "Shift+Win+3", "bspc node -d '^3'", "sxhkd"},
                  {8, "Alt+Win+H", "bspc node -f west", "sxhkd"},
                  {8, "Alt+Win+J", "bspc node -f south", "sxhkd"},
                  {11, "Win+A", "echo release a", "sxhkd"},
                  {11, "Win+B", "echo release b", "sxhkd"},
                  {17, "Win+C", "click-or-c", "sxhkd"},
                  {20, "Volume Up", "amixer set Master 5%+", "sxhkd"},
                  {20, "Volume Down", "amixer set Master 5%-", "sxhkd"},
                  // A backslash at the end of the line goes on on the next one.
                  {23, "Ctrl+Shift+Esc", "pkill -USR1 -x sxhkd", "sxhkd"}});
  ExpectNotes(reading, file, {{14, "chain"}, {17, "mouse button"}, {27, "braces"}});
}

// The joining that sxhkd's and i3's readers share: each joined line keeps the
// number of its first line, so that bindings and notes point at the file's line.
TEST(OwnerParsers, BackslashJoinsTheNextLineAndKeepsTheFirstLinesNumber) {
  struct TCase {
    const char* Text;
    std::vector<std::pair<std::string, int>> Lines;
  };
  const TCase cases[] = {
      {"", {}},
      {"a\\\nb\nc", {{"ab", 1}, {"c", 3}}},
      {"a \\\n  b \\\n c\nd", {{"a   b  c", 1}, {"d", 4}}},
      {"a\\\r\nb\r\n", {{"ab", 1}}},
      // The last line has nothing to join.
      {"a\nb\\", {{"a", 1}, {"b\\", 2}}},
      // An empty line ends the joining.
      {"a\\\n\nb", {{"a", 1}, {"b", 3}}},
      {"\\\n\\\nx", {{"x", 1}}},
      // Only the last backslash joins.
      {"a\\\\\nb", {{"a\\b", 1}}},
      {"# c\\\nbindsym x", {{"# cbindsym x", 1}}},
  };
  for (const TCase& c : cases) {
    std::vector<std::pair<std::string, int>> lines;
    for (const owners::TJoinedLine& line : owners::JoinedLines(c.Text)) lines.emplace_back(line.Text, line.Number);
    EXPECT_EQ(lines, c.Lines) << c.Text;
  }
}

TEST(OwnerParsers, SxhkdAnyModifierDeclaresEveryChord) {
  const TOwnerReading reading = ParseSxhkdConfig("any + F12\n\tscrot\n", "rc", nullptr);
  ASSERT_EQ(reading.Bindings.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(reading.Bindings[i].Chord, AllModChords[i]);
    EXPECT_EQ(reading.Bindings[i].KeyCode, 0x7B);
  }
}

TEST(OwnerParsers, I3VariablesModesAndBindcode) {
  const std::string file = "/home/u/.config/i3/config";
  const TOwnerReading reading = ParseI3Config(Fixture("i3-config"), file, TestKeyCodes);
  ExpectBindings(reading, "i3", file,
                 {{8, "Win+Enter", "xterm", "i3"},
                  {9, "Shift+Win+X", "xdotool key --clearmodifiers ctrl+c", "i3"},
                  // $modkey is not $mod followed by "key".
                  {10, "Alt+Win+F", "fullscreen toggle", "i3"},
                  {11, "Shift+Win+Q", "kill", "i3"},
                  {12, "Alt+F4", "kill", "i3"},
                  {23, "Win+-", "scratchpad show", "i3"},
                  {24, "Alt+F2", "dmenu_run", "i3"}});
  ExpectNotes(reading, file, {{14, "Mod5"}, {15, "mouse"}, {16, "mode \"resize\""}});
}

TEST(OwnerParsers, I3UnclosedBlockKeepsWhatCameBefore) {
  const TOwnerReading reading = ParseI3Config(Fixture("i3-unclosed"), "cfg", TestKeyCodes);
  ASSERT_EQ(reading.Bindings.size(), 1u);
  EXPECT_EQ(reading.Bindings[0].Program, "xterm");
  ASSERT_EQ(reading.Notes.size(), 2u);
  EXPECT_EQ(reading.Notes[1], "cfg: a block is not closed; the bindings before it are kept");
}

TEST(OwnerParsers, OpenboxSingleKeysAndSkippedChains) {
  const std::string file = "/home/u/.config/openbox/rc.xml";
  const TOwnerReading reading = ParseOpenboxConfig(Fixture("openbox-rc.xml"), file, TestKeyCodes);
  ExpectBindings(reading, "Openbox", file,
                 {{6, "Win+E", "thunar", "openbox"},
                  {9, "Alt+Ctrl+Left", "GoToDesktop", "openbox"},
                  {12, "Alt+F4", "Close", "openbox"},
                  {16, "Shift+Win+Enter", "xterm -e \"top\"", "openbox"},
                  {22, "Alt+F1", "meta-one; Focus", "openbox"}});
  ExpectNotes(reading, file, {{13, "chain"}, {21, "Hyper"}});
}

TEST(OwnerParsers, XfceCustomSetReplacesTheDefaults) {
  const std::string file = "/home/u/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml";
  const TOwnerReading reading = ParseXfceShortcuts(Fixture("xfce4-keyboard-shortcuts.xml"), file, TestKeyCodes);
  ExpectBindings(reading, "Xfce", file,
                 {{10, "Alt+Ctrl+T", "exo-open --launch TerminalEmulator", "xfsettingsd"},
                  {11, "Win+E", "thunar", "xfsettingsd"},
                  {12, "Launch Mail", "exo-open --launch MailReader", "xfsettingsd"},
                  {19, "Alt+F4", "close_window_key", "xfwm4"},
                  {20, "Alt+Ctrl+Shift+Left", "move_window_left_key", "xfwm4"}});
  ExpectNotes(reading, file, {{13, "Hyper"}});
}

TEST(OwnerParsers, KdeSeveralShortcutsPerAction) {
  const std::string file = "/home/u/.config/kglobalshortcutsrc";
  const TOwnerReading reading = ParseKdeShortcuts(Fixture("kglobalshortcutsrc"), file, TestKeyCodes);
  ExpectBindings(
      reading, "KDE", file,
      {{6, "Alt+F4", "KWin: Close Window", "kglobalaccel"},
       {7, "Ctrl+F9", "KWin: Toggle Present Windows (Current desktop)", "kglobalaccel"},
       {7, "Win+W", "KWin: Toggle Present Windows (Current desktop)", "kglobalaccel"},
       {8, "Alt+Tab", "KWin: Walk Through Windows", "kglobalaccel"},
       {10, "Ctrl+F1", "KWin: Switch to Desktop 1", "kglobalaccel"},
       {13, "Alt+Ctrl+T", "org.kde.konsole.desktop", "kglobalaccel"},
       {17, "Shift+Win+" + CombinationText(mcNone, 0x2C), "Spectacle: Capture Rectangular Region", "kglobalaccel"},
       {18, CombinationText(mcNone, 0x2C), "Spectacle", "kglobalaccel"},
       {22, "Volume Up", "Audio Volume: Increase Volume", "kglobalaccel"},
       {23, "Win+Mute", "Audio Volume: Mute Microphone", "kglobalaccel"},
       {24, "Win+" + CombinationText(mcNone, 0x6D), "Audio Volume: Keypad minus, for testing", "kglobalaccel"}});
  ExpectNotes(reading, file, {{23, "Microphone Mute: the key is none"}, {26, "no entry"}});
}

TEST(OwnerParsers, BrokenXmlFilesAreSkippedWithOneNote) {
  const TOwnerReading openbox = ParseOpenboxConfig(Fixture("openbox-broken.xml"), "rc.xml", nullptr);
  EXPECT_TRUE(openbox.Bindings.empty());
  ASSERT_EQ(openbox.Notes.size(), 1u);
  EXPECT_EQ(openbox.Notes[0].rfind("rc.xml: not read, the XML is broken: line ", 0), 0u) << openbox.Notes[0];

  const TOwnerReading xfce = ParseXfceShortcuts(Fixture("xfce-broken.xml"), "x.xml", nullptr);
  EXPECT_TRUE(xfce.Bindings.empty());
  ASSERT_EQ(xfce.Notes.size(), 1u);
  EXPECT_NE(xfce.Notes[0].find("line 5: an unknown entity &nbsp;"), std::string::npos) << xfce.Notes[0];

  // Not even a root element, or a second one.
  // Character references past Unicode, also those whose digits would wrap around to a character.
  for (const char* text : {"", "just text", "<a></a><b/>", "<a><b></a></b>", "<a x=1/>", "<!-- open",
                           "<a>&#x110000;</a>", "<a>&#x100000041;</a>", "<a>&#4294967361;</a>"}) {
    const TOwnerReading reading = ParseOpenboxConfig(text, "f", nullptr);
    EXPECT_TRUE(reading.Bindings.empty()) << text;
    EXPECT_EQ(reading.Notes.size(), 1u) << text;
  }
}

TEST(OwnerParsers, EmptyAndForeignFilesDeclareNothing) {
  for (const auto parser : {ParseXbindkeysConfig, ParseSxhkdConfig, ParseI3Config, ParseKdeShortcuts}) {
    const TOwnerReading reading = parser("", "f", nullptr);
    EXPECT_TRUE(reading.Bindings.empty());
    EXPECT_TRUE(reading.Notes.empty());
  }
  // A line that is only a variable standing for nothing.
  EXPECT_TRUE(ParseI3Config("set $nothing\n$nothing\n", "f", nullptr).Bindings.empty());
  // An Openbox file without a keyboard section, an xfconf file of another kind.
  EXPECT_TRUE(ParseOpenboxConfig("<openbox_config><mouse/></openbox_config>", "f", nullptr).Bindings.empty());
  const TOwnerReading other = ParseXfceShortcuts("<settings/>", "f", nullptr);
  EXPECT_TRUE(other.Bindings.empty());
  EXPECT_EQ(other.Notes.size(), 1u);
}

// Files cut short anywhere (a full disk, a copy that stopped) are read as far
// as they go, never with an exception or worse.
TEST(OwnerParsers, EveryTruncationOfTheFixturesIsReadQuietly) {
  const std::pair<const char*, TOwnerParser> files[] = {{"xbindkeysrc", ParseXbindkeysConfig},
                                                        {"sxhkdrc", ParseSxhkdConfig},
                                                        {"i3-config", ParseI3Config},
                                                        {"openbox-rc.xml", ParseOpenboxConfig},
                                                        {"xfce4-keyboard-shortcuts.xml", ParseXfceShortcuts},
                                                        {"kglobalshortcutsrc", ParseKdeShortcuts}};
  for (const auto& [name, parser] : files) {
    const std::string text = Fixture(name);
    std::size_t bindings = 0;
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const TOwnerReading reading = parser(text.substr(0, length), "f", TestKeyCodes);
      for (const TOwnerBinding& b : reading.Bindings) EXPECT_NE(b.KeyCode, 0) << name << " cut at " << length;
      bindings = reading.Bindings.size();
    }
    EXPECT_GT(bindings, 0u) << name;
  }
}

bool HasNote(const TOwnerReading& reading, const std::string& words) {
  return std::any_of(reading.Notes.begin(), reading.Notes.end(),
                     [&](const std::string& note) { return note.find(words) != std::string::npos; });
}

// A few bytes that stand for a great many (brace sequences, variables, one
// long name for every shortcut) cost bounded time and memory; what goes past
// the limits is skipped with a note, and the rest of the file is still read.
TEST(OwnerParsers, FilesThatMultiplyTheirTextStayWithinBounds) {
  // Any number of braces in one hotkey ("_" stands for nothing).
  std::string braces;
  for (int i = 0; i < 100000; ++i) braces += "{_}";
  const TOwnerReading deep = ParseSxhkdConfig("super + a" + braces + "\n\tcmd\n", "rc", nullptr);
  ASSERT_EQ(deep.Bindings.size(), 1u);
  EXPECT_EQ(CombinationText(deep.Bindings[0].Chord, deep.Bindings[0].KeyCode), "Win+A");

  // Blocks that expand to more than a file may make: 2600 hotkeys, each with a long command.
  const std::string times10 = "{_,_,_,_,_,_,_,_,_,_}";
  const std::string block = "super + " + times10 + times10 + "{a-z}\n\t" + std::string(1000, 'x') + "\n";
  const TOwnerReading expanded = ParseSxhkdConfig(block + block + "super + Return\n\turxvt\n", "rc", nullptr);
  EXPECT_EQ(expanded.Bindings.size(), 2601u);
  EXPECT_TRUE(HasNote(expanded, "rc:3: super + " + times10 + times10 + "{a-z}: braces that stand for more hotkeys"));
  EXPECT_EQ(expanded.Bindings.back().Program, "urxvt");
  EXPECT_EQ(expanded.Bindings.back().Line, 5);

  // "any" declares every chord; past the bindings a file may give, the rest is skipped.
  const TOwnerReading any =
      ParseSxhkdConfig("any + " + times10 + times10 + "{a-z}\n\tx\nsuper + Return\n\turxvt\n", "rc", nullptr);
  EXPECT_LE(any.Bindings.size(), owners::MaxBindings);
  EXPECT_GT(any.Bindings.size(), owners::MaxBindings - 16);
  EXPECT_TRUE(HasNote(any, "rc:1: more combinations than the reader takes"));
  EXPECT_NE(any.Bindings.back().Program, "urxvt");

  // A variable used again and again.
  const std::string value(64 * 1024, 'v');
  std::string i3 = "set $v " + value + "\nbindsym Mod4+t exec ";
  for (int i = 0; i < 100; ++i) i3 += "$v";
  i3 += "\nbindsym Mod4+Return exec $v\n";
  const TOwnerReading variables = ParseI3Config(i3, "cfg", nullptr);
  EXPECT_TRUE(HasNote(variables, "cfg:2: its variables make the line longer than the reader takes"));
  ASSERT_EQ(variables.Bindings.size(), 1u);
  EXPECT_EQ(variables.Bindings[0].Line, 3);
  EXPECT_EQ(variables.Bindings[0].Program.size(), owners::MaxProgramText + 3);

  // One long name for every shortcut of an entry: the program's text is cut,
  // before a character.
  std::string kde = "[c]\n_k_friendly_name=" + std::string(owners::MaxProgramText - 1, 'N') + "\xC3\xA4" +
                    std::string(4000, 'N') + "\nact=";
  for (int i = 0; i < 1000; ++i) kde += "F1\\t";
  kde += "F2,none,act\n";
  const TOwnerReading named = ParseKdeShortcuts(kde, "rc", nullptr);
  ASSERT_EQ(named.Bindings.size(), 1001u);
  for (const TOwnerBinding& b : named.Bindings) {
    EXPECT_EQ(b.Program, std::string(owners::MaxProgramText - 1, 'N') + "\xE2\x80\xA6");
  }

  // A file of nothing but lines that are no entry: notes stop at their limit.
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "no entry here\n";
  const TOwnerReading noted = ParseKdeShortcuts(lines, "rc", nullptr);
  ASSERT_EQ(noted.Notes.size(), owners::MaxNotes + 1);
  EXPECT_EQ(noted.Notes.back(), "rc:" + std::to_string(owners::MaxNotes + 1) + ": more notes; they are left out");
}

TEST(ConfigKeyNames, KeysymAndQtNames) {
  struct TCase {
    const char* Name;
    int Keysym;  // KeysymNameToVirtualKey
  };
  const TCase keysyms[] = {{"a", 'A'},      {"T", 'T'},        {"Return", 0x0D},   {"return", 0x0D},
                           {"F24", 0x87},   {"KP_5", 0x65},    {"KP_Begin", 0x65}, {"KP_Prior", 0x69},
                           {"Prior", 0x21}, {"Page_Up", 0x21}, {"comma", 0xBC},    {"XF86AudioPlay", 0xB3},
                           {"plus", 0},     {"exclam", 0},     {"F25", 0},         {"", 0}};
  for (const TCase& c : keysyms) EXPECT_EQ(KeysymNameToVirtualKey(c.Name), c.Keysym) << c.Name;

  EXPECT_EQ(QtKeyNameToVirtualKey("t", false), 'T');
  EXPECT_EQ(QtKeyNameToVirtualKey("5", false), '5');
  EXPECT_EQ(QtKeyNameToVirtualKey("5", true), 0x65);
  EXPECT_EQ(QtKeyNameToVirtualKey("+", true), 0x6B);
  EXPECT_EQ(QtKeyNameToVirtualKey("+", false), 0);
  EXPECT_EQ(QtKeyNameToVirtualKey("F12", false), 0x7B);
  EXPECT_EQ(QtKeyNameToVirtualKey("Favorites", false), 0xAB);
  EXPECT_EQ(QtKeyNameToVirtualKey("PgDown", false), 0x22);
  EXPECT_EQ(QtKeyNameToVirtualKey("volume mute", false), 0xAD);
  EXPECT_EQ(QtKeyNameToVirtualKey("F99", false), 0);

  EXPECT_EQ(XModifierWord("Mod4"), TModifierWord::Win);
  EXPECT_EQ(XModifierWord("CONTROL"), TModifierWord::Ctrl);
  EXPECT_EQ(XModifierWord("mod2"), TModifierWord::Lock);
  EXPECT_EQ(XModifierWord("Hyper"), TModifierWord::Untested);
  EXPECT_EQ(XModifierWord("cmd"), TModifierWord::Unknown);
}

}  // namespace
}  // namespace qv
