// The owners that Windows users' hotkey programs and Windows itself declare:
// AutoHotkey's scripts in both syntaxes (fixtures written from AutoHotkey's
// documentation), the running AutoHotkey processes, PowerToys' settings (as
// its sources write them), the shell's documented shortcuts with the user's
// settings, and what a held Ctrl+Alt combination keeps AltGr from typing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeOwners.h"
#include "fakes/FakePlatform.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/owners/AutoHotkeyScript.h"
#include "model/owners/OwnerSources.h"
#include "model/owners/PowerToysSettings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Reads a fixture from the owner-fixtures folder beside the test executable. An empty result is
// recorded as a non-fatal failure that names the fixture, but the empty text is still returned, so
// the calling test runs on and fails on its own expectations.
std::string Fixture(const std::string& name) {
  const std::string text = testing::ReadBytes(testing::ExecutableDir() + "owner-fixtures/" + name);
  EXPECT_FALSE(text.empty()) << "fixture missing: " << name;
  return text;
}

// A binding as a test writes it down.
struct TExpected {
  // The line in the binding's own File that declared it; for a file brought in by #Include, this
  // is the line in that included file, so the include test expects 1 for each included one-line
  // file.
  int Line;
  // As CombinationText renders chord and key, for example "Alt+Ctrl+N".
  std::string Combination;
  std::string Program;
  // Empty for an unconditional binding; otherwise the reader's text, such as "only under
  // #IfWinActive ahk_class Notepad".
  std::string Condition;
  // Compared with TOwnerBinding::Hooked, which OwnerLine turns into the warning that the holder
  // may take the keys through a keyboard hook.
  bool Hooked;
};

// Renders each binding as "line combination = program [condition]", adding " hook" when hooked,
// then each note prefixed with "note: ". For example: "10 Alt+Ctrl+N = Run, notepad.exe []". It is
// used only as the message of a failed expectation, so a failure shows the whole reading.
std::string Listed(const TOwnerReading& reading) {
  std::string all;
  for (const TOwnerBinding& b : reading.Bindings) {
    all += std::to_string(b.Line) + " " + CombinationText(b.Chord, b.KeyCode) + " = " + b.Program + " [" + b.Condition +
           "]" + (b.Hooked ? " hook" : "") + "\n";
  }
  for (const std::string& note : reading.Notes) all += "note: " + note + "\n";
  return all;
}

// The bindings, in order, those of one line that makes many (a wildcard)
// checked by count and left out of the list.
void ExpectBindings(const TOwnerReading& reading, const std::vector<TExpected>& expected,
                    const std::map<int, std::size_t>& many = {}) {
  // Bindings from lines that are not in many, kept in reading order so that single[i] lines up
  // with expected[i].
  std::vector<const TOwnerBinding*> single;
  std::map<int, std::size_t> counted;
  for (const TOwnerBinding& b : reading.Bindings) {
    // A wildcard line's bindings are counted rather than compared, because their chords vary.
    if (many.count(b.Line)) {
      ++counted[b.Line];
    } else {
      single.push_back(&b);
    }
  }
  // The map comparison fails both when a listed line yields a different number of bindings and
  // when it yields none, since counted then lacks that key.
  EXPECT_EQ(counted, many) << Listed(reading);
  // ASSERT rather than EXPECT: on a size mismatch the test stops here, so the loop never indexes
  // past single.
  ASSERT_EQ(single.size(), expected.size()) << Listed(reading);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TOwnerBinding& b = *single[i];
    const TExpected& e = expected[i];
    EXPECT_EQ(b.Line, e.Line) << i << "\n" << Listed(reading);
    EXPECT_EQ(CombinationText(b.Chord, b.KeyCode), e.Combination) << "line " << e.Line;
    EXPECT_EQ(b.Program, e.Program) << "line " << e.Line;
    EXPECT_EQ(b.Condition, e.Condition) << "line " << e.Line;
    EXPECT_EQ(b.Hooked, e.Hooked) << "line " << e.Line;
  }
}

// The note count must match exactly, and each note must contain its expected text as a substring
// at the same position. Order therefore matters, but the surrounding words may vary.
void ExpectNotes(const TOwnerReading& reading, const std::vector<std::string>& expected) {
  ASSERT_EQ(reading.Notes.size(), expected.size()) << Listed(reading);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(reading.Notes[i].find(expected[i]), std::string::npos) << reading.Notes[i] << " lacks " << expected[i];
  }
}

// Only Holder is set. Files keeps its default, so #Include directives are not followed; the end of
// the include test shows each one then becomes a note.
TAutoHotkeyOptions Options(std::string holder) {
  TAutoHotkeyOptions options;
  options.Holder = std::move(holder);
  return options;
}

// Reads the version 1 fixture and checks plain, stacked, pass-through, release, context-sensitive,
// label and Hotkey-command bindings in file order.
TEST(AutoHotkeyScript, Version1Syntax) {
  const std::string file = "C:\\Scripts\\v1.ahk";
  const TOwnerReading reading = ReadAutoHotkeyScript(Fixture("autohotkey-v1.ahk"), file, Options("AutoHotkeyU64.exe"));
  // The counts follow from the modifiers left free. *#c keeps Win and lets Alt, Ctrl and Shift
  // vary: 2^3 = 8 chords. CapsLock::Ctrl lets all four vary: 2^4 = 16.
  ExpectBindings(reading,
                 {{10, "Alt+Ctrl+N", "Run, notepad.exe", "", false},
                  {11, "Win+E", "Run, explorer.exe", "", false},
                  // Stacked hotkeys share the action below them.
                  {15, "Ctrl+Num 0", "MsgBox, Pressing either Ctrl+Numpad0 or Ctrl+Numpad1 shows this.", "", false},
                  {16, "Ctrl+Num 1", "MsgBox, Pressing either Ctrl+Numpad0 or Ctrl+Numpad1 shows this.", "", false},
                  {21, "F9", "ToolTip, F9 goes on to the window as well", "", true},
                  {25, "Alt+Ctrl+F13", "MsgBox, on release", "", true},
                  {33, "Ctrl+S", "Send, ^s{Enter}", "only under #IfWinActive ahk_class Notepad", false},
                  {38, "Alt+Ctrl+Z", "MyLabel", "", false},
                  {40, "Win+Y", "ChromeLabel", "only under Hotkey, IfWinActive, ahk_class Chrome_WidgetWin_1", false}},
                 // *#c: Win+C with any further modifiers; CapsLock::Ctrl with any at all.
                 {{22, 8u}, {36, 16u}});
  // Every binding, the wildcard ones included, carries the source name, the holder passed in
  // Options and the path given to the reader.
  for (const TOwnerBinding& b : reading.Bindings) {
    EXPECT_EQ(b.Source, "AutoHotkey");
    EXPECT_EQ(b.Holder, "AutoHotkeyU64.exe");
    EXPECT_EQ(b.File, file);
    // For the wildcard line only the key and the presence of Win are fixed, so only those are
    // checked.
    if (b.Line == 22) {
      EXPECT_EQ(b.KeyCode, 'C');
      EXPECT_TRUE(ModChordToModKeys(b.Chord).Contains(mkWin)) << ModChordName(b.Chord);
      EXPECT_TRUE(b.Hooked);
    }
    if (b.Line == 36) {
      EXPECT_EQ(b.Program, "remapped to Ctrl");
      EXPECT_TRUE(b.Hooked);
    }
  }
  // Each note reads "file:line: hotkey text: reason" for a line that declares keys but yields no
  // binding.
  ExpectNotes(reading, {file + ":23: RAlt & j: a custom combination of two keys",
                        file + ":24: XButton1: a mouse button; skipped",
                        file + ":42: Hotkey, %dynamicName%, MyLabel: a hotkey whose keys are known only when the "
                               "script runs; skipped"});
}

// Reads the version 2 fixture. It covers brace blocks, AltGr hotkeys, #HotIf and HotIfWinActive
// conditions, function names, and hook versus registration.
TEST(AutoHotkeyScript, Version2Syntax) {
  const TOwnerReading reading =
      ReadAutoHotkeyScript(Fixture("autohotkey-v2.ahk"), "C:\\Scripts\\v2.ahk", Options("AutoHotkey64.exe"));
  ExpectBindings(reading, {
                              {5, "Win+N", "Run \"notepad\"", "", false},
                              {6, "Alt+Ctrl+S", "Send \"Sincerely,{enter}John Smith\"", "", false},
                              {10, "Win+T", "MsgBox \"The brace on the hotkey's line\"", "", false},
                              // AltGr: the left Ctrl and the right Alt.
                              {13, "Alt+Ctrl+M", "MsgBox \"AltGr+M\"", "", true},
                              {14, "F10", "Send \"{F10}\"", "", true},
                              {17, "Ctrl+A", "MsgBox \"Ctrl+A in Notepad\"",
                               "only under #HotIf WinActive(\"ahk_class Notepad\")", false},
                              {20, "Alt+Ctrl+Z", "MyFunction", "", false},
                              {22, "F6", "MyFunction", "only under HotIfWinActive \"ahk_exe chrome.exe\"", false},
                              {27, "F8", "MsgBox \"through the hook\"", "", true},
                              {29, "F11", "MsgBox \"registered\"", "", false},
                          });
  // The version 2 fixture is expected to leave nothing unread.
  EXPECT_TRUE(reading.Notes.empty()) << Listed(reading);
}

// Reads each line alone as a whole script, to check how key names are taken and which "::" lines
// are no hotkey at all.
TEST(AutoHotkeyScript, HotkeyNamesAndWhatIsNoHotkey) {
  struct TCase {
    const char* Line;
    const char* Combination;  // empty: no binding
    bool Hooked;
    const char* Note;  // empty: none
  };
  // ">!<^a" (right Alt, left Ctrl) comes out as Alt+Ctrl and hooked. "vk41" and "^vk24sc147" name
  // keys by virtual key. NumpadEnd becomes End. Keys the reader cannot map get a note. Code
  // containing "::" and hotstrings give neither a binding nor a note.
  const TCase cases[] = {
      {"#!^+F1::MsgBox", "Alt+Ctrl+Shift+Win+F1", false, ""},
      {">!<^a::MsgBox", "Alt+Ctrl+A", true, ""},
      {"vk41::MsgBox", "A", false, ""},
      {"^vk24sc147::MsgBox", "Ctrl+Home", false, ""},
      {"NumpadEnd::MsgBox", "End", false, ""},
      {"Media_Play_Pause::MsgBox", "Play/Pause", false, ""},
      {"^!F25::MsgBox", "", false, "no key that AutoHotkey knows"},
      {"SC159::MsgBox", "", false, "a key named by its scan code"},
      {"2Joy3::MsgBox", "", false, "a game controller's button"},
      {"^!WheelUp::MsgBox", "", false, "a mouse button"},
      {"LWin::MsgBox", "", false, "none of the keys the probe tests"},
      {"MsgBox \"a::b\"", "", false, ""},    // code in which "::" stands
      {"x := y ? a::b", "", false, ""},      // the same
      {"::btw::by the way", "", false, ""},  // a hotstring
      {"a::b", "", true, ""},                // a remapping: checked below
  };
  for (const TCase& c : cases) {
    const TOwnerReading reading = ReadAutoHotkeyScript(c.Line, "s.ahk", Options("AutoHotkey.exe"));
    // A bare remapping yields one binding per chord in AllModChords, so it is checked by count and
    // first program apart from the table.
    if (std::string(c.Line) == "a::b") {
      ASSERT_EQ(reading.Bindings.size(), AllModChords.size()) << Listed(reading);
      EXPECT_EQ(reading.Bindings[0].Program, "remapped to b");
      continue;
    }
    // An empty Combination or Note means "expect none"; testing the first character tells the two
    // cases apart.
    if (*c.Combination) {
      ASSERT_EQ(reading.Bindings.size(), 1u) << c.Line << "\n" << Listed(reading);
      EXPECT_EQ(CombinationText(reading.Bindings[0].Chord, reading.Bindings[0].KeyCode), c.Combination) << c.Line;
      EXPECT_EQ(reading.Bindings[0].Hooked, c.Hooked) << c.Line;
    } else {
      EXPECT_TRUE(reading.Bindings.empty()) << c.Line << "\n" << Listed(reading);
    }
    if (*c.Note) {
      ASSERT_EQ(reading.Notes.size(), 1u) << c.Line << "\n" << Listed(reading);
      EXPECT_NE(reading.Notes[0].find(c.Note), std::string::npos) << reading.Notes[0];
    } else {
      EXPECT_TRUE(reading.Notes.empty()) << c.Line << "\n" << Listed(reading);
    }
  }
}

// Files by path, as a reader of the file system would give them.
TScriptFiles FilesOf(std::map<std::string, std::string> files, std::set<std::string> folders = {},
                     std::vector<std::string>* asked = nullptr) {
  // Returns a reader that holds copies of files and folders and the asked pointer. Each call
  // appends the path to *asked, when given, in call order. A folder reports Exists and Folder. A
  // file whose text is "unreadable" reports Exists with a Problem. Any other known file reports
  // Exists with its Text. An unknown path returns the TScriptFile as default-constructed.
  return [=](const std::string& path) {
    if (asked) asked->push_back(path);
    TScriptFile file;
    if (folders.count(path)) {
      // Folders are checked first, so a path that appears in both is reported as a folder.
      file.Exists = file.Folder = true;
    } else if (const auto found = files.find(path); found != files.end()) {
      file.Exists = true;
      if (found->second == "unreadable") {
        file.Problem = "Access is denied.";
      } else {
        file.Text = found->second;
      }
    }
    return file;
  };
}

// Checks #Include resolution: the script's folder variable, the three library folders, a folder
// directive changing the base for later relative paths, the *i option, reading once versus
// #IncludeAgain, and notes for files that are missing, unreadable or named by an unknown variable.
TEST(AutoHotkeyScript, IncludesAreReadOnceFromWhereTheDocumentationSays) {
  const std::string main =
      "#Include %A_ScriptDir%\\inc\\a.ahk\n"        // 1: a.ahk includes this file, which is read once
      "#Include <MyLib_Func>\n"                     // 2: the prefix before "_" in the user library
      "#Include C:\\Scripts\\sub\n"                 // 3: the folder for what follows
      "#Include b.ahk\n"                            // 4
      "#Include \"*i missing.ahk\"\n"               // 5: no note
      "#Include missing.ahk\n"                      // 6
      "#Include ..\\twice.ahk\n"                    // 7
      "#Include C:\\Scripts\\sub\\..\\twice.ahk\n"  // 8: read once
      "#IncludeAgain ..\\twice.ahk\n"               // 9: read again
      "#Include ..\\locked.ahk\n"                   // 10
      "#Include %A_ComputerName%\\x.ahk\n"          // 11
      "#Include <Std>\n"                            // 12
      "F12::Main\n";                                // 13
  // Records every path the reader is asked for, in order, so the library search order can be
  // checked below.
  std::vector<std::string> asked;
  TAutoHotkeyOptions options = Options("AutoHotkey64.exe");
  // Its folder's Lib subfolder is where "<Std>" is found.
  options.ExecutablePath = "C:\\Program Files\\AutoHotkey\\v2\\AutoHotkey64.exe";
  // Ends in a backslash; the user library is its AutoHotkey\Lib subfolder.
  options.MyDocuments = "C:\\Users\\me\\Documents\\";
  options.Files = FilesOf(
      {
          {"C:\\Scripts\\main.ahk", main},
          {"C:\\Scripts\\inc\\a.ahk", "F1::FromA\n#Include ..\\main.ahk\n"},
          {"C:\\Users\\me\\Documents\\AutoHotkey\\Lib\\MyLib.ahk", "F2::FromLib\n"},
          {"C:\\Scripts\\sub\\b.ahk", "F3::FromB\n"},
          {"C:\\Scripts\\twice.ahk", "F4::Twice\n"},
          {"C:\\Scripts\\locked.ahk", "unreadable"},
          {"C:\\Program Files\\AutoHotkey\\v2\\Lib\\Std.ahk", "F5::FromStandard\n"},
      },
      {"C:\\Scripts\\sub"}, &asked);
  const TOwnerReading reading = ReadAutoHotkeyScript(main, "C:\\Scripts\\main.ahk", options);
  ExpectBindings(reading, {{1, "F1", "FromA", "", false},
                           {1, "F2", "FromLib", "", false},
                           {1, "F3", "FromB", "", false},
                           {1, "F4", "Twice", "", false},
                           {1, "F4", "Twice", "", false},
                           {1, "F5", "FromStandard", "", false},
                           {13, "F12", "Main", "", false}});
  std::vector<std::string> files;
  // Each binding's File is the file that declared it, not main.ahk.
  for (const TOwnerBinding& b : reading.Bindings) files.push_back(b.File);
  EXPECT_EQ(files,
            (std::vector<std::string>{"C:\\Scripts\\inc\\a.ahk", "C:\\Users\\me\\Documents\\AutoHotkey\\Lib\\MyLib.ahk",
                                      "C:\\Scripts\\sub\\b.ahk", "C:\\Scripts\\twice.ahk", "C:\\Scripts\\twice.ahk",
                                      "C:\\Program Files\\AutoHotkey\\v2\\Lib\\Std.ahk", "C:\\Scripts\\main.ahk"}));
  ExpectNotes(reading, {"C:\\Scripts\\main.ahk:6: missing.ahk: no such file; skipped",
                        "C:\\Scripts\\main.ahk:10: C:\\Scripts\\locked.ahk: not read: Access is denied.",
                        "C:\\Scripts\\main.ahk:11: %A_ComputerName%\\x.ahk: A_ComputerName is not known here"});
  // The library: MyLib_Func.ahk in each folder first, then MyLib.ahk.
  const auto first = std::find(asked.begin(), asked.end(), "C:\\Scripts\\Lib\\MyLib_Func.ahk");
  // Makes sure five requests follow the first library probe before the slice below is built.
  ASSERT_LE(first + 5, asked.end());
  const std::vector<std::string> library(first, first + 5);
  // The full name MyLib_Func.ahk is tried in the script's, the user's and the executable's Lib
  // folders, then the prefix MyLib.ahk; the fifth ask is the user library, where MyLib.ahk exists.
  EXPECT_EQ(library,
            (std::vector<std::string>{
                "C:\\Scripts\\Lib\\MyLib_Func.ahk", "C:\\Users\\me\\Documents\\AutoHotkey\\Lib\\MyLib_Func.ahk",
                "C:\\Program Files\\AutoHotkey\\v2\\Lib\\MyLib_Func.ahk", "C:\\Scripts\\Lib\\MyLib.ahk",
                "C:\\Users\\me\\Documents\\AutoHotkey\\Lib\\MyLib.ahk"}));

  // Without a reader of files nothing is followed.
  const TOwnerReading alone = ReadAutoHotkeyScript(main, "C:\\Scripts\\main.ahk", Options("AutoHotkey64.exe"));
  // Only main's own F12 is read, and each of the twelve include lines becomes a note.
  EXPECT_EQ(alone.Bindings.size(), 1u);
  EXPECT_EQ(alone.Notes.size(), 12u) << Listed(alone);
}

// Each copy of self.ahk includes itself twice, so the reading branches in two at every level.
// Without limits it would not end.
TEST(AutoHotkeyScript, AFileThatIncludesItselfAgainStopsAtTheBounds) {
  TAutoHotkeyOptions options = Options("AutoHotkey64.exe");
  const std::string text = "F1::Again\n#IncludeAgain self.ahk\n#IncludeAgain self.ahk\n";
  options.Files = FilesOf({{"C:\\s\\self.ahk", text}});
  const TOwnerReading reading = ReadAutoHotkeyScript(text, "C:\\s\\self.ahk", options);
  // 16 levels deep, each file including two: the number of files read stops it.
  EXPECT_LE(reading.Bindings.size(), 256u);
  // At least one F1 per level shows the chain was followed down to the depth limit.
  EXPECT_GE(reading.Bindings.size(), 16u);
  ASSERT_FALSE(reading.Notes.empty());
  // Both limits are reported, the depth one and the file-count one.
  EXPECT_TRUE(std::any_of(reading.Notes.begin(), reading.Notes.end(), [](const std::string& note) {
    return note.find("nested deeper than 16 files") != std::string::npos;
  })) << Listed(reading);
  EXPECT_TRUE(std::any_of(reading.Notes.begin(), reading.Notes.end(), [](const std::string& note) {
    return note.find("more files included than the reader takes") != std::string::npos;
  })) << Listed(reading);
}

// Checks how a process's command line yields the script path and a /include file, for AutoHotkey
// itself and for compiled scripts.
TEST(AutoHotkeyScript, CommandLines) {
  struct TCase {
    const char* CommandLine;
    bool Compiled;
    const char* Script;
    const char* Included;
  };
  // Known switches such as /r, /ErrorStdOut=..., /CP65001 and /force are skipped, and /iLib
  // consumes its value. "*" is kept as the script name. A compiled executable has no script unless
  // /script names one.
  const TCase cases[] = {
      {R"("C:\AHK\AutoHotkey64.exe" "C:\My Scripts\main.ahk" arg1)", false, R"(C:\My Scripts\main.ahk)", ""},
      {R"(C:\AHK\AutoHotkeyU64.exe /r /ErrorStdOut=UTF-8 /CP65001 C:\s.ahk)", false, R"(C:\s.ahk)", ""},
      {R"(AutoHotkey.exe /include "C:\pre.ahk" /iLib out.txt C:\s.ahk)", false, R"(C:\s.ahk)", R"(C:\pre.ahk)"},
      {R"(AutoHotkey.exe)", false, "", ""},
      {R"(AutoHotkey.exe /force)", false, "", ""},
      {R"(AutoHotkey.exe *)", false, "*", ""},
      // An unknown switch is the script's name, as AutoHotkey takes it.
      {R"(AutoHotkey.exe /unknown C:\s.ahk)", false, "/unknown", ""},
      {R"("C:\Tools\MyTool.exe" /f C:\s.ahk)", true, "", ""},
      {R"("C:\Tools\MyTool.exe" /f /script C:\other.ahk x)", true, R"(C:\other.ahk)", ""},
      // A trailing backslash before a quote makes a literal quote (as the documentation warns).
      {R"(AutoHotkey.exe "C:\dir\" x)", false, R"(C:\dir" x)", ""},
  };
  for (const TCase& c : cases) {
    const TAutoHotkeyLaunch launch = ParseAutoHotkeyCommandLine(c.CommandLine, c.Compiled);
    EXPECT_EQ(launch.Script, c.Script) << c.CommandLine;
    EXPECT_EQ(launch.Included, c.Included) << c.CommandLine;
  }
  EXPECT_EQ(SplitWindowsCommandLine(R"("C:\a b\x.exe" a\\"b c" d\"e "" "f""g" \\)"),
            (std::vector<std::string>{R"(C:\a b\x.exe)", R"(a\b c)", R"(d"e)", "", R"(f"g)", R"(\\)"}));
}

TEST(AutoHotkeyScript, ItsExecutables) {
  // Names match case-insensitively, with the listed suffixes after "AutoHotkey" and ".exe"
  // required.
  for (const char* name : {"AutoHotkey.exe", "AutoHotkeyU32.exe", "AutoHotkeyU64.exe", "AutoHotkeyA32.exe",
                           "AutoHotkey32.exe", "autohotkey64.EXE", "AutoHotkey64_UIA.exe", "AutoHotkeyUX.exe"}) {
    EXPECT_TRUE(IsAutoHotkeyExecutable(name)) << name;
  }
  // No extension, an unknown suffix, the .ahk extension and the compiler's name are all rejected.
  for (const char* name : {"AutoHotkey", "AutoHotkey65.exe", "MyTool.exe", "AutoHotkey.ahk", "Ahk2Exe.exe"}) {
    EXPECT_FALSE(IsAutoHotkeyExecutable(name)) << name;
  }
}

// The running AutoHotkey processes, each with its script: from its command
// line, its default script, or its main window's title.
TEST(AutoHotkeySource, EachRunningScriptHeldByItsProcess) {
  // Builds a process table on disk-backed scripts and checks which processes yield bindings and
  // which yield only notes.
  const testing::TTempFolder folder;
  testing::WriteBytes(folder / "v2.ahk", "#n::Run \"notepad\"\n");
  testing::WriteBytes(folder / "v1.ahk", "^!n::Run, notepad.exe\n");
  testing::WriteBytes(folder / "renamed.ahk", "F7::Renamed\n");
  testing::WriteBytes(folder / "AutoHotkey.ahk", "F8::Default\n");
  fakes::TFakeProcessTable processes({"AutoHotkey64.exe", "AutoHotkeyU32.exe", "Renamed.exe", "AutoHotkey.exe"});
  // notepad.exe (105) is no AutoHotkey process and yields neither a binding nor a note.
  processes.Entries = {{100, "AutoHotkey64.exe"},  {101, "AutoHotkeyU32.exe"}, {102, "MyTool.exe"},
                       {103, "Renamed.exe"},       {104, "AutoHotkey32.exe"},  {105, "notepad.exe"},
                       {106, "AutoHotkeyA32.exe"}, {107, "AutoHotkey.exe"}};
  // Each entry is executable path, command line and problem text. Pid 100's script comes from its
  // quoted command line.
  processes.Commands[100] = {"C:\\AHK\\AutoHotkey64.exe",
                             "\"C:\\AHK\\AutoHotkey64.exe\" /ErrorStdOut \"" + folder.Text("v2.ahk") + "\"", ""};
  // The command line cannot be read, so the script is taken from the main window's title before "
  // - AutoHotkey v".
  processes.Commands[101] = {"C:\\AHK\\AutoHotkeyU32.exe", "", "a 64-bit process, whose command line a 32-bit ..."};
  // "*" means standard input, which yields a note.
  processes.Commands[104] = {"C:\\AHK\\AutoHotkey32.exe", "AutoHotkey32.exe *", ""};
  // A relative script path whose start folder is unknown yields a note.
  processes.Commands[106] = {"C:\\AHK\\AutoHotkeyA32.exe", "AutoHotkeyA32.exe script.ahk", ""};
  // With no script argument, the expected binding comes from AutoHotkey.ahk in the executable's
  // folder.
  processes.Commands[107] = {folder.Text("AutoHotkey.exe"), "AutoHotkey.exe", ""};
  // Pid 103 has no command line. Its title still names renamed.ahk, so Renamed.exe counts as
  // AutoHotkey. MyTool.exe's title is only its own path, which the index reports as a compiled
  // script.
  processes.Windows = {{101, folder.Text("v1.ahk") + " - AutoHotkey v1.1.37.02"},
                       {102, "C:\\Tools\\MyTool.exe"},
                       {103, folder.Text("renamed.ahk") + " - AutoHotkey v2.0.18"}};
  TOwnerSources sources;
  sources.push_back(CreateAutoHotkeySource());
  const TOwnerIndex index = TOwnerIndex::Read(sources);

  struct TOwner {
    std::string Combination;
    std::string Holder;
    std::string File;
  };
  std::vector<TOwner> owners;
  for (const TOwnerBinding& b : index.Bindings()) {
    owners.push_back({CombinationText(b.Chord, b.KeyCode), b.Holder, b.File});
    // Each binding is marked Running, since its holder is in the table.
    EXPECT_TRUE(b.Running) << b.Holder;
  }
  // Four bindings, in pid order: 100, 101, 103 and 107.
  ASSERT_EQ(owners.size(), 4u);
  const TOwner expected[] = {{"Win+N", "AutoHotkey64.exe", folder.Text("v2.ahk")},
                             {"Alt+Ctrl+N", "AutoHotkeyU32.exe", folder.Text("v1.ahk")},
                             {"F7", "Renamed.exe", folder.Text("renamed.ahk")},
                             {"F8", "AutoHotkey.exe", folder.Text("AutoHotkey.ahk")}};
  for (std::size_t i = 0; i < owners.size(); ++i) {
    EXPECT_EQ(owners[i].Combination, expected[i].Combination);
    EXPECT_EQ(owners[i].Holder, expected[i].Holder);
    EXPECT_EQ(owners[i].File, expected[i].File);
  }
  // The notes are also in pid order, one per process that could not be read.
  EXPECT_EQ(index.Notes(),
            (std::vector<std::string>{
                "MyTool.exe (pid 102): a compiled AutoHotkey script; its hotkeys cannot be read",
                "AutoHotkey32.exe (pid 104): its script comes from standard input, which cannot be read",
                "AutoHotkeyA32.exe (pid 106): its script is not known: script.ahk is relative to the folder it was "
                "started in, which is not known"}));
  ASSERT_EQ(index.Sources().size(), 1u);
  EXPECT_TRUE(index.Sources()[0].Found);
}

TEST(PowerToysSettings, ModuleShortcutsAsWrittenOrByDefault) {
  const std::string general = Fixture("powertoys-settings.json");
  // A module is enabled according to the general settings. Peek, which the fixture does not name,
  // counts as on. An empty document leaves Keyboard Manager off.
  EXPECT_TRUE(PowerToysModuleEnabled(general, "ColorPicker"));
  EXPECT_FALSE(PowerToysModuleEnabled(general, "AlwaysOnTop"));
  EXPECT_TRUE(PowerToysModuleEnabled(general, "Keyboard Manager"));
  // Not named: PowerToys' own default.
  EXPECT_TRUE(PowerToysModuleEnabled(general, "Peek"));
  EXPECT_FALSE(PowerToysModuleEnabled(general, "MouseJump"));
  EXPECT_FALSE(PowerToysModuleEnabled("{}", "Keyboard Manager"));

  struct TCase {
    std::string Module;
    std::optional<std::string> Text;
    std::vector<std::string> Shortcuts;  // "combination = what (file)"
    std::string Note;
  };
  const std::string file = "C:\\PT\\m\\settings.json";
  // The text is the module's own settings file, or nullopt when it is absent; an absent file gives
  // the module's defaults. Defaults carry an empty File, hence the "()" in those expectations.
  const TCase cases[] = {
      {"ColorPicker", Fixture("powertoys-colorpicker.json"), {"Alt+Win+C = Color Picker: open (" + file + ")"}, ""},
      // The editor's shortcut inside {"value": ...}; window switching off.
      {"FancyZones",
       Fixture("powertoys-fancyzones.json"),
       {"Ctrl+Win+Z = FancyZones: open the layout editor (" + file + ")"},
       ""},
      // No editor shortcut; window switching on by default, its shortcuts PowerToys' own.
      {"FancyZones",
       std::string(R"({"properties": {"fancyzones_editor_hotkey": {"value": {"win": true, "code": 0}}}})"),
       {"Win+PgDn = FancyZones: switch to the next window in the zone (PowerToys' default) ()",
        "Win+PgUp = FancyZones: switch to the previous window in the zone (PowerToys' default) ()"},
       ""},
      {"MouseJump", std::nullopt, {"Shift+Win+D = Mouse Jump: open (PowerToys' default) ()"}, ""},
      {"ColorPicker",
       std::string(
           R"({"properties": {"ActivationShortcut": {"win": false, "ctrl": false, "alt": false, "shift": false, "code": 0}}})"),
       {},
       ""},
      {"Peek",
       std::string(R"({"properties": {}})"),
       {"Ctrl+Space = Peek: preview the selected file (PowerToys' default) ()"},
       ""},
      {"ColorPicker",
       std::string(R"({"properties": {"ActivationShortcut": {"win": true, "code": "C"}}})"),
       {},
       "ActivationShortcut: no shortcut as PowerToys writes one; skipped"},
      {"ColorPicker", std::string("{\"properties\": "), {}, "not read, it holds no settings"},
  };
  // A US layout with punctuation names.
  const fakes::TFakeKeyboardLayout us(fakes::UsPunctuationNames());
  for (const TCase& c : cases) {
    const TOwnerReading reading = ReadPowerToysModuleSettings(c.Module, c.Text, file);
    std::vector<std::string> shortcuts;
    for (const TOwnerBinding& b : reading.Bindings) {
      shortcuts.push_back(CombinationText(b.Chord, b.KeyCode) + " = " + b.Program + " (" + b.File + ")");
      EXPECT_EQ(b.Holder, "PowerToys.exe");
      EXPECT_EQ(b.Source, "PowerToys");
      // Every PowerToys binding is marked hooked and held by PowerToys.exe.
      EXPECT_TRUE(b.Hooked);
    }
    EXPECT_EQ(shortcuts, c.Shortcuts) << c.Module << "\n" << Listed(reading);
    if (c.Note.empty()) {
      EXPECT_TRUE(reading.Notes.empty()) << Listed(reading);
    } else {
      ASSERT_EQ(reading.Notes.size(), 1u) << Listed(reading);
      // rfind with position 0 is a prefix test: the note must start with the file, ": " and the
      // expected text.
      EXPECT_EQ(reading.Notes[0].rfind(file + ": " + c.Note, 0), 0u) << reading.Notes[0];
    }
  }
}

TEST(PowerToysSettings, KeyboardManagersRemappings) {
  // The active configuration is "default.json" both as written and when the setting is absent. A
  // value containing "..\" gives an empty name.
  EXPECT_EQ(KeyboardManagerConfigurationFile(Fixture("powertoys-keyboard-manager-settings.json")), "default.json");
  EXPECT_EQ(KeyboardManagerConfigurationFile("{}"), "default.json");
  EXPECT_EQ(KeyboardManagerConfigurationFile(R"({"properties":{"activeConfiguration":{"value":"..\\x"}}})"), "");

  const std::string file = "C:\\PT\\Keyboard Manager\\default.json";
  const TOwnerReading reading = ReadKeyboardManagerConfiguration(Fixture("powertoys-keyboard-manager.json"), file);
  std::vector<std::string> shortcuts;
  std::size_t capsLock = 0;
  for (const TOwnerBinding& b : reading.Bindings) {
    EXPECT_TRUE(b.Hooked);
    EXPECT_EQ(b.Holder, "PowerToys.exe");
    // A key remapped alone is remapped with any modifiers.
    if (b.KeyCode == 0x14) {
      ++capsLock;
      EXPECT_EQ(b.Program, "Keyboard Manager: remapped to Ctrl");
      continue;
    }
    shortcuts.push_back(CombinationText(b.Chord, b.KeyCode) + " = " + b.Program +
                        (b.Condition.empty() ? "" : " [" + b.Condition + "]"));
  }
  EXPECT_EQ(capsLock, AllModChords.size());
  // Shortcut remaps, a program run, an app-specific remap shown with its condition, and typed
  // text, in file order.
  EXPECT_EQ(shortcuts, (std::vector<std::string>{
                           "Alt+Ctrl+K = Keyboard Manager: remapped to Ctrl+C",
                           "Win+R = Keyboard Manager: runs C:\\Windows\\notepad.exe",
                           "Ctrl+E = Keyboard Manager: remapped to Ctrl+F [only in notepad.exe]",
                           "Win+T = Keyboard Manager: types \"Hello\"",
                       }))
      << Listed(reading);
  // A two-step chord and an entry with unparseable key codes each become a note instead of a
  // binding.
  ExpectNotes(reading, {file + ": remapShortcuts.global: Ctrl+I: a chord of two shortcuts",
                        file + ": remapShortcuts.global: \"17;x\" are no key codes; skipped"});
}

// PowerToys' folder as its runner leaves it, read by the source: what is on,
// held by PowerToys.exe where it runs.
TEST(PowerToysSource, TheModulesThatAreOnWhereTheRunnerRuns) {
  const testing::TTempFolder folder;
  // Lays out the runner's folder. AlwaysOnTop has a folder and settings, but the general settings
  // turn it off.
  for (const char* module : {"ColorPicker", "FancyZones", "Keyboard Manager", "AlwaysOnTop"}) {
    fs::create_directories(folder / module);
  }
  testing::WriteBytes(folder / "settings.json", Fixture("powertoys-settings.json"));
  testing::WriteBytes(folder / "ColorPicker" / "settings.json", Fixture("powertoys-colorpicker.json"));
  testing::WriteBytes(folder / "FancyZones" / "settings.json", Fixture("powertoys-fancyzones.json"));
  testing::WriteBytes(folder / "AlwaysOnTop" / "settings.json", "{}");
  testing::WriteBytes(folder / "Keyboard Manager" / "settings.json",
                      Fixture("powertoys-keyboard-manager-settings.json"));
  testing::WriteBytes(folder / "Keyboard Manager" / "default.json", Fixture("powertoys-keyboard-manager.json"));
  // PowerToys.exe is in the table, so its bindings are marked Running.
  fakes::TFakeProcessTable processes({"PowerToys.exe"});
  TOwnerSources sources;
  sources.push_back(CreatePowerToysSource(folder.Text("")));
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  // AlwaysOnTop is off; Peek, the Mouse Highlighter and the Screen Ruler are
  // on by default, with their default shortcuts.
  EXPECT_TRUE(index.OwnersOf(mcCtrlWin, 'T').empty());
  ASSERT_EQ(index.OwnersOf(mcAltWin, 'C').size(), 1u);
  EXPECT_EQ(index.OwnersOf(mcAltWin, 'C')[0]->File, testing::PathText(folder / "ColorPicker" / "settings.json"));
  EXPECT_TRUE(index.OwnersOf(mcAltWin, 'C')[0]->Running);
  // Peek has no settings folder at all, yet its default Ctrl+Space owner is present.
  ASSERT_EQ(index.OwnersOf(mcCtrl, 0x20).size(), 1u);
  EXPECT_EQ(index.OwnersOf(mcCtrl, 0x20)[0]->Program, "Peek: preview the selected file (PowerToys' default)");
  ASSERT_EQ(index.OwnersOf(mcAltCtrl, 'K').size(), 1u);
  EXPECT_EQ(index.OwnersOf(mcAltCtrl, 'K')[0]->File, testing::PathText(folder / "Keyboard Manager" / "default.json"));
  // The FancyZones fixture turns window switching off, so its default Win chord on key 0x22 is
  // absent.
  EXPECT_TRUE(index.OwnersOf(mcWin, 0x22).empty()) << "window switching is off";
  // Free to the probe, but PowerToys may take it through its hook.
  EXPECT_EQ(OwnerLine(mcAltWin, 'C', false, index.OwnersOf(mcAltWin, 'C')),
            "Alt+Win+C: free; declared for Color Picker: open (PowerToys, " + testing::PathText(folder / "ColorPicker" / "settings.json") +
                "): PowerToys.exe runs and may take it through a keyboard hook, which the probe does not see");

  // Without its general settings PowerToys has not run for this user.
  fs::remove(folder / "settings.json");
  const TOwnerIndex none = TOwnerIndex::Read(sources);
  EXPECT_TRUE(none.Bindings().empty());
  EXPECT_FALSE(none.Sources()[0].Found);
}

// Checks the shell's documented shortcuts against the user's registry settings, which the fake
// system supplies.
TEST(ShellShortcutSource, TheUsersSettingsTurnShortcutsOffAndOn) {
  fakes::TFakeSystem system;
  const fakes::TSystemGuard guard(&system);
  fakes::TFakeProcessTable processes({"explorer.exe"});
  TOwnerSources sources;
  sources.push_back(CreateShellShortcutSource());
  // Gives the first owner's program, followed by " @ file" when it names one, or an empty string
  // when no one owns the combination.
  const auto what = [](const TOwnerIndex& index, TModChord chord, int key) {
    const std::vector<const TOwnerBinding*> owners = index.OwnersOf(chord, key);
    return owners.empty() ? std::string()
                          : owners[0]->Program + (owners[0]->File.empty() ? "" : " @ " + owners[0]->File);
  };
  const TOwnerIndex plain = TOwnerIndex::Read(sources);
  // Numbered taskbar shortcuts are worded by position: key '0' is the tenth, and Ctrl+Shift+Win+3
  // is the third, started as administrator.
  EXPECT_EQ(what(plain, mcWin, 'E'), "Open File Explorer");
  EXPECT_EQ(what(plain, mcWin, '0'), "Start the app pinned tenth on the taskbar");
  EXPECT_EQ(what(plain, mcCtrlShiftWin, '3'),
            "Start a new instance of the app pinned third on the taskbar as an administrator");
  // Key 0x2C alone has no owner until the registry value below turns it on.
  EXPECT_EQ(what(plain, mcNone, 0x2C), "");

  // DisabledHotkeys names keys by character, letters in either case.
  system.RegistryValue = "eR";
  system.RegistryNumber = 1;
  const TOwnerIndex set = TOwnerIndex::Read(sources);
  EXPECT_EQ(what(set, mcWin, 'E'), "");
  EXPECT_EQ(what(set, mcWin, 'R'), "");
  EXPECT_EQ(what(set, mcAltWin, 'R'), "");
  EXPECT_EQ(what(set, mcWin, 'D'), "Show and hide the desktop");
  // Once the registry number is 1, key 0x2C is owned, and File names the registry key and value it
  // came from.
  EXPECT_EQ(what(set, mcNone, 0x2C),
            "Open screen snipping @ HKEY_CURRENT_USER\\Control Panel\\Keyboard PrintScreenKeyForSnippingEnabled");
  // Records the last registry read as root, key and value joined by "|".
  EXPECT_EQ(system.AskedRegistry, "2147483649|Control Panel\\Keyboard|PrintScreenKeyForSnippingEnabled");

  system.RegistryNumber = 0;
  EXPECT_EQ(what(TOwnerIndex::Read(sources), mcNone, 0x2C), "");
}

TEST(OwnerText, ConditionsHooksAndWhatAltGrCannotType) {
  // An empty layout whose AltGr map sends (key, shifted) to a list of (layout name, typed text).
  // Shifted E maps to an empty list, so it types nothing.
  fakes::TFakeKeyboardLayout layout({});
  layout.AltGr[{'Q', false}] = {{"German (Germany)", "@"}};
  layout.AltGr[{'E', false}] = {{"German (Germany)", "\xE2\x82\xAC"}, {"Polish (Poland)", "\xC4\x99"}};
  layout.AltGr[{'E', true}] = {};
  TOwnerBinding script = fakes::DeclaredBinding(mcAltCtrl, 'Q', "Send \"x\"", "AutoHotkey64.exe");
  script.Source = "AutoHotkey";
  script.File = "C:\\s.ahk";
  script.Condition = "only under #HotIf WinActive(\"ahk_class Notepad\")";
  script.Hooked = true;
  script.Running = true;
  struct TCase {
    TModChord Chord;
    int Key;
    bool Held;
    std::vector<const TOwnerBinding*> Owners;
    std::string Line;
  };
  const std::string described =
      "Send \"x\" (AutoHotkey, C:\\s.ahk line 3; only under #HotIf WinActive(\"ahk_class Notepad\"))";
  // Held keys name their likely owner or "not declared". A free but hooked and running owner gets
  // the hook warning. The AltGr clause appears only when a layout types something for that key and
  // shift state.
  const TCase cases[] = {
      {mcAltCtrl,
       'Q',
       true,
       {&script},
       "Alt+Ctrl+Q: held by another program; likely " + described + "; keeps AltGr+Q from typing @ (German (Germany))"},
      {mcAltCtrl,
       'Q',
       false,
       {&script},
       "Alt+Ctrl+Q: free; declared for " + described +
           ": AutoHotkey64.exe runs and may take it through a keyboard hook, which the probe does not see"},
      {mcAltCtrl,
       'E',
       true,
       {},
       "Alt+Ctrl+E: held by another program; not declared by a known program; keeps AltGr+E from typing \xE2\x82\xAC "
       "(German (Germany)), \xC4\x99 (Polish (Poland))"},
      {mcAltCtrlShift, 'E', true, {}, "Alt+Ctrl+Shift+E: held by another program; not declared by a known program"},
      {mcCtrl, 'Q', true, {}, "Ctrl+Q: held by another program; not declared by a known program"},
      {mcAltCtrlWin, 'Q', true, {}, "Alt+Ctrl+Win+Q: held by another program; not declared by a known program"},
  };
  for (const TCase& c : cases) EXPECT_EQ(OwnerLine(c.Chord, c.Key, c.Held, c.Owners), c.Line);
  // Only a held Ctrl+Alt or Ctrl+Alt+Shift combination asks the layouts.
  EXPECT_EQ(layout.AltGrAsked, (std::vector<std::pair<int, bool>>{{'Q', false}, {'E', false}, {'E', true}}));

  // The evidence text is multi-line, with CRLF breaks and two-space indents under each heading.
  const std::string evidence = OwnerEvidence(mcAltCtrl, 'E', true, {&script});
  for (const char* part : {"\r\n  only under #HotIf WinActive(\"ahk_class Notepad\")\r\n",
                           "\r\n  it may take it through a keyboard hook, which the probe does not see\r\n",
                           "\r\nWindows takes AltGr for Ctrl+Alt: while Alt+Ctrl+E is held, AltGr+E cannot type\r\n"
                           "  \xE2\x82\xAC (German (Germany))\r\n  \xC4\x99 (Polish (Poland))\r\n"}) {
    EXPECT_NE(evidence.find(part), std::string::npos) << evidence;
  }
  // A combination that is not held gets no AltGr section.
  EXPECT_EQ(OwnerEvidence(mcAltCtrl, 'E', false, {}).find("AltGr"), std::string::npos);
  // With nbTaken, NamedOwnerLine names the pid and path and says "seen taking it". The AltGr
  // clause is added here as it is for a held key.
  const platform::TNamedHolder holder{4711, "", "C:/AHK/AutoHotkey64.exe", platform::nbTaken, ""};
  EXPECT_EQ(NamedOwnerLine(mcAltCtrl, 'Q', {holder}),
            "Alt+Ctrl+Q: held by AutoHotkey64.exe (pid 4711, C:/AHK/AutoHotkey64.exe); seen taking it; keeps AltGr+Q "
            "from typing @ (German (Germany))");
}

}  // namespace
}  // namespace qv
