// The owner index over its sources: which sources it reads and where, how it
// tells what runs, and how the owners of a combination are put into words.

#include "model/OwnerIndex.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <set>

#include "common/TempFolder.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeOwners.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/clsGroupListing.h"
#include "model/owners/OwnerSources.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using fakes::DeclaredBinding;
using fakes::TFakeProcessTable;
using fakes::TFakeShellLinks;
using TFixedSource = fakes::TFixedOwnerSource;

TEST(OwnerIndex, BothOwnersOfACombinationAndWhichRuns) {
  TFakeProcessTable processes({"bash", "SXHKD", "kwin_x11"});
  TOwnerSources sources;
  sources.push_back(std::make_unique<TFixedSource>(
      TOwnerReading{{DeclaredBinding(mcAltCtrl, 'T', "xterm", "xbindkeys")}, {"first note"}}));
  sources.push_back(std::make_unique<TFixedSource>(TOwnerReading{
      {DeclaredBinding(mcAltCtrl, 'T', "urxvt", "sxhkd"), DeclaredBinding(mcWin, 'E', "dolphin", "kglobalaccel")},
      {"second note"}}));
  const TOwnerIndex index = TOwnerIndex::Read(sources);

  EXPECT_EQ(processes.Calls, 1) << "the process table is read once per index";
  const std::vector<const TOwnerBinding*> owners = index.OwnersOf(mcAltCtrl, 'T');
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(owners[0]->Program, "xterm");
  EXPECT_FALSE(owners[0]->Running);
  EXPECT_EQ(owners[1]->Program, "urxvt");
  EXPECT_TRUE(owners[1]->Running) << "names compare without regard to case";
  // KWin carries kglobalaccel in newer Plasma versions.
  ASSERT_EQ(index.OwnersOf(mcWin, 'E').size(), 1u);
  EXPECT_TRUE(index.OwnersOf(mcWin, 'E')[0]->Running);
  EXPECT_TRUE(index.OwnersOf(mcCtrl, 'T').empty());
  EXPECT_EQ(index.Notes(), (std::vector<std::string>{"first note", "second note"}));
  EXPECT_EQ(index.Bindings().size(), 3u);
}

TEST(OwnerIndex, ADeclarationThatTwoSourcesReadIsOneOwner) {
  TFakeProcessTable processes({});
  TOwnerBinding fromIpc = DeclaredBinding(mcAltCtrl, 'T', "xterm", "i3");
  fromIpc.Source = "Sway/i3 IPC";
  // The same words on another line, or on the same line of another file
  // (an included one), are declarations of their own.
  TOwnerBinding otherLine = fromIpc;
  otherLine.Line = 9;
  TOwnerBinding otherFile = DeclaredBinding(mcAltCtrl, 'T', "xterm", "i3");
  otherFile.File = "/home/u/.config/i3/included";
  TOwnerSources sources;
  sources.push_back(std::make_unique<TFixedSource>(TOwnerReading{{DeclaredBinding(mcAltCtrl, 'T', "xterm", "i3")}, {}}));
  sources.push_back(std::make_unique<TFixedSource>(TOwnerReading{{fromIpc, otherLine, otherFile}, {}}));
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  const std::vector<const TOwnerBinding*> owners = index.OwnersOf(mcAltCtrl, 'T');
  ASSERT_EQ(owners.size(), 3u);
  EXPECT_EQ(owners[0]->Source, "i3");
  EXPECT_EQ(owners[1]->Line, 9);
  EXPECT_EQ(owners[2]->File, "/home/u/.config/i3/included");
  EXPECT_EQ(index.Bindings().size(), 3u);
}

TEST(OwnerIndex, NoBindingsNoLookAtTheProcessTable) {
  TFakeProcessTable processes({});
  TOwnerSources sources;
  sources.push_back(std::make_unique<TFixedSource>(TOwnerReading{{}, {"a note"}}));
  EXPECT_TRUE(TOwnerIndex::Read(sources).Bindings().empty());
  EXPECT_EQ(processes.Calls, 0);
}

class OwnerSourcesTest : public ::testing::Test {
 protected:
  std::string Home() const { return Temp.Text("home") + "/"; }
  std::string Config() const { return Temp.Text("config") + "/"; }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    testing::WriteBytes(path, text);
  }
  // Source name and file of every binding, in reading order.
  std::vector<std::pair<std::string, std::string>> Read() {
    TFakeProcessTable processes({});
    const TOwnerIndex index = TOwnerIndex::Read(XConfigSources(Home(), Config(), nullptr));
    std::vector<std::pair<std::string, std::string>> found;
    for (const TOwnerBinding& b : index.Bindings()) found.emplace_back(b.Source, b.File);
    FNotes = index.Notes();
    return found;
  }

  testing::TTempFolder Temp;
  std::vector<std::string> FNotes;
};

TEST_F(OwnerSourcesTest, EachProgramsFileInTheUsersFolders) {
  EXPECT_TRUE(Read().empty()) << "no files, no bindings";
  EXPECT_TRUE(FNotes.empty()) << "a missing file is no news";

  Write(Home() + ".xbindkeysrc", "\"xterm\"\n  control + t\n");
  Write(Config() + "sxhkd/sxhkdrc", "super + t\n\turxvt\n");
  Write(Home() + ".i3/config", "bindsym Mod4+Return exec xterm\n");
  Write(Config() + "openbox/rc.xml", "<openbox_config><keyboard><keybind key=\"W-e\"/></keyboard></openbox_config>");
  Write(Config() + "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml",
        "<channel><property name=\"commands\"><property name=\"default\">"
        "<property name=\"&lt;Super&gt;t\" type=\"string\" value=\"xfce4-terminal\"/></property></property></channel>");
  Write(Config() + "kglobalshortcutsrc", "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"xbindkeys", Home() + ".xbindkeysrc"},
      {"sxhkd", Config() + "sxhkd/sxhkdrc"},
      {"i3", Home() + ".i3/config"},
      {"Openbox", Config() + "openbox/rc.xml"},
      {"Xfce", Config() + "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml"},
      {"KDE", Config() + "kglobalshortcutsrc"}};
  EXPECT_EQ(Read(), expected);

  // i3 reads the configuration folder's file before the one in the home folder.
  Write(Config() + "i3/config", "bindsym Mod4+d exec dmenu_run\n");
  EXPECT_EQ(Read()[2], std::make_pair(std::string("i3"), Config() + "i3/config"));
}

TEST_F(OwnerSourcesTest, AFileWithoutTextIsSkippedWithANote) {
  Write(Config() + "sxhkd/sxhkdrc", std::string("super + a\n\0\0\x01", 13));
  Write(Config() + "kglobalshortcutsrc", "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n");
  const auto found = Read();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, "KDE");
  ASSERT_EQ(FNotes.size(), 1u);
  EXPECT_EQ(FNotes[0], Config() + "sxhkd/sxhkdrc: not read: it holds no text");
}

TEST_F(OwnerSourcesTest, AFolderInPlaceOfTheFileIsNotReadAndSaysSo) {
  fs::create_directories(Home() + ".xbindkeysrc");
  EXPECT_TRUE(Read().empty());
  ASSERT_EQ(FNotes.size(), 1u);
  EXPECT_EQ(FNotes[0].rfind(Home() + ".xbindkeysrc: not read: ", 0), 0u) << FNotes[0];
}

#ifndef _WIN32
// A pipe or a device where a program's file belongs is passed over at once:
// reading it would wait for a writer, or never end.
TEST_F(OwnerSourcesTest, APipeOrADeviceInPlaceOfTheFileIsNotReadAndSaysSo) {
  fs::create_directories(Home());
  ASSERT_EQ(mkfifo((Home() + ".xbindkeysrc").c_str(), 0600), 0);
  fs::create_directories(Config() + "sxhkd");
  fs::create_symlink("/dev/zero", Config() + "sxhkd/sxhkdrc");
  EXPECT_TRUE(Read().empty());
  const std::string reason = ": not read: it is not a regular file (a pipe, socket or device)";
  EXPECT_EQ(FNotes, (std::vector<std::string>{Home() + ".xbindkeysrc" + reason, Config() + "sxhkd/sxhkdrc" + reason}));
}
#endif

TEST(ShellLinkSource, HotkeyWordsAndTargets) {
  TFakeShellLinks links;
  TFakeProcessTable processes({"explorer.exe"});
  // Low byte the key, high byte Shift 0x1, Ctrl 0x2, Alt 0x4 and the extended-key flag 0x8.
  links.Links["C:\\Start Menu\\"] = {{"C:\\Start Menu\\Programs\\Editor.lnk", "C:\\Windows\\notepad.exe", 0x0654},
                                     {"C:\\Start Menu\\Calc.lnk", "", 0x0D70},
                                     {"C:\\Start Menu\\Odd.lnk", "C:\\odd.exe", 0x06E8}};
  links.Unreadable["C:\\Desktop\\"] = {"C:\\Desktop\\Broken.lnk"};
  TOwnerSources sources;
  sources.push_back(CreateShellLinkSource(
      {{"C:\\Start Menu\\", true}, {"C:\\Desktop\\", false}, {"c:\\start menu\\", false}, {"", true}}));
  const TOwnerIndex index = TOwnerIndex::Read(sources);

  EXPECT_EQ(links.Asked, (std::vector<std::string>{"+C:\\Start Menu\\", "C:\\Desktop\\"})) << "each folder once";
  ASSERT_EQ(index.Bindings().size(), 2u);
  const TOwnerBinding& editor = index.Bindings()[0];
  EXPECT_EQ(editor.Chord, mcAltCtrl);
  EXPECT_EQ(editor.KeyCode, 'T');
  EXPECT_EQ(editor.Program, "C:\\Windows\\notepad.exe");
  EXPECT_EQ(editor.File, "C:\\Start Menu\\Programs\\Editor.lnk");
  EXPECT_EQ(editor.Line, 0);
  EXPECT_EQ(editor.Source, "shortcut file");
  EXPECT_EQ(editor.Holder, "explorer.exe");
  EXPECT_TRUE(editor.Running);
  const TOwnerBinding& calc = index.Bindings()[1];
  EXPECT_EQ(calc.Chord, mcAltShift);
  EXPECT_EQ(calc.KeyCode, 0x70);
  EXPECT_EQ(calc.Program, "Calc") << "a shortcut without a target path goes by its name";
  ASSERT_EQ(index.Notes().size(), 2u);
  EXPECT_EQ(index.Notes()[0].rfind("C:\\Start Menu\\Odd.lnk: ", 0), 0u) << "0xE8 is no key the probe tests";
  EXPECT_EQ(index.Notes()[1], "C:\\Desktop\\Broken.lnk: the shell cannot read it; skipped");
}

TEST(ShellShortcutSource, DocumentedShortcutsAreTestableAndDistinct) {
  TFakeProcessTable processes({});
  TOwnerSources sources;
  sources.push_back(CreateShellShortcutSource());
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  // Every key is one of the probe's on a US keyboard.
  const fakes::TFakeKeyboardLayout us(fakes::UsPunctuationNames());
  const TGroupListing listing;
  std::set<int> keys;
  for (TKeyGroup group : AllKeyGroups) keys.insert(listing.KeyList(group).begin(), listing.KeyList(group).end());
  std::set<std::pair<int, int>> seen;
  for (const TOwnerBinding& b : index.Bindings()) {
    EXPECT_EQ(keys.count(b.KeyCode), 1u) << b.Program;
    EXPECT_TRUE(ModChordToModKeys(b.Chord).Contains(mkWin)) << b.Program;
    EXPECT_TRUE(seen.insert({b.Chord, b.KeyCode}).second) << "twice: " << b.Program;
    EXPECT_EQ(b.Source, "Windows shell");
    EXPECT_TRUE(b.File.empty());
  }
  ASSERT_EQ(index.OwnersOf(mcWin, 'E').size(), 1u);
  EXPECT_EQ(index.OwnersOf(mcWin, 'E')[0]->Program, "Open File Explorer");
  EXPECT_FALSE(index.OwnersOf(mcWin, 'E')[0]->Running);
}

TEST(OwnerText, HoldersThatTheSystemNames) {
  using platform::TNamedHolder;
  const TNamedHolder server{4711, "xbindkeys -n", "/usr/bin/xbindkeys", platform::nbServer, ""};
  const TNamedHolder commandOnly{4711, "/opt/tools/hk --daemon", "", platform::nbServer, ""};
  const TNamedHolder pathOnly{812, "", "/usr/bin/sxhkd", platform::nbReceived, ""};
  const TNamedHolder pidOnly{99, "", "", platform::nbTaken, ""};
  const TNamedHolder unknown{0, "", "", platform::nbServer, ""};
  const TNamedHolder withWindow{4711, "", "/usr/bin/xterm", platform::nbReceived, "XTerm"};
  const TNamedHolder unknownWithWindow{0, "", "", platform::nbReceived, "XTerm"};
  struct TCase {
    std::vector<TNamedHolder> Holders;
    std::string Line;
  };
  const TCase cases[] = {
      {{server}, "Alt+Ctrl+T: held by xbindkeys (pid 4711, xbindkeys -n); named by the X server"},
      {{commandOnly}, "Alt+Ctrl+T: held by hk (pid 4711, /opt/tools/hk --daemon); named by the X server"},
      {{pathOnly}, "Alt+Ctrl+T: held by sxhkd (pid 812, /usr/bin/sxhkd); seen receiving it"},
      {{pidOnly}, "Alt+Ctrl+T: held by a program (pid 99); seen taking it"},
      {{unknown}, "Alt+Ctrl+T: held by a client whose process the X server does not know; named by the X server"},
      {{withWindow}, "Alt+Ctrl+T: held by xterm (pid 4711, /usr/bin/xterm; window class XTerm); seen receiving it"},
      {{unknownWithWindow},
       "Alt+Ctrl+T: held by a client whose process the X server does not know (window class XTerm); seen receiving "
       "it"},
      {{server, pathOnly},
       "Alt+Ctrl+T: held by xbindkeys (pid 4711, xbindkeys -n) and sxhkd (pid 812, /usr/bin/sxhkd); named by the X "
       "server"},
  };
  for (const TCase& c : cases) EXPECT_EQ(NamedOwnerLine(mcAltCtrl, 'T', c.Holders), c.Line);
  EXPECT_EQ(NamedByKey(platform::nbServer), "server");
  EXPECT_EQ(NamedByKey(platform::nbReceived), "received");
  EXPECT_EQ(NamedByKey(platform::nbTaken), "taken");
}

TEST(OwnerText, WhatTheOwnersSayAfterAProbe) {
  TOwnerBinding xterm = DeclaredBinding(mcAltCtrl, 'T', "xterm", "xbindkeys");
  TOwnerBinding urxvt = DeclaredBinding(mcAltCtrl, 'T', "urxvt", "sxhkd");
  urxvt.Running = true;
  TOwnerBinding shell = DeclaredBinding(mcAltCtrl, 'T', "Open it", "explorer.exe");
  shell.Source = "Windows shell";
  shell.File.clear();
  struct TCase {
    bool Held;
    std::vector<const TOwnerBinding*> Owners;
    std::string Line;
  };
  const TCase cases[] = {
      {true, {&xterm, &urxvt}, "Alt+Ctrl+T: held by another program; likely urxvt (sxhkd, /home/u/.sxhkdrc line 3)"},
      {true, {}, "Alt+Ctrl+T: held by another program; not declared by a known program"},
      {true,
       {&xterm},
       "Alt+Ctrl+T: held by another program; not declared by a running program; declared for xterm (xbindkeys, "
       "/home/u/.xbindkeysrc line 3), but xbindkeys is not running"},
      {false, {}, "Alt+Ctrl+T: free"},
      {false,
       {&xterm, &urxvt},
       "Alt+Ctrl+T: free; declared for xterm (xbindkeys, /home/u/.xbindkeysrc line 3), but xbindkeys is not running; "
       "declared for urxvt (sxhkd, /home/u/.sxhkdrc line 3), but sxhkd runs and did not get it"},
      {false, {&shell}, "Alt+Ctrl+T: free; declared for Open it (Windows shell), but explorer.exe is not running"},
  };
  for (const TCase& c : cases) EXPECT_EQ(OwnerLine(mcAltCtrl, 'T', c.Held, c.Owners), c.Line);

  const std::string evidence = OwnerEvidence(mcAltCtrl, 'T', true, {&xterm, &urxvt});
  EXPECT_EQ(evidence.rfind("Alt+Ctrl+T is held by another program.\r\n", 0), 0u) << evidence;
  for (const char* part :
       {"\r\nxterm\r\n  source: xbindkeys\r\n  file: /home/u/.xbindkeysrc line 3\r\n"
        "  xbindkeys is not running\r\n",
        "\r\nurxvt\r\n  source: sxhkd\r\n  file: /home/u/.sxhkdrc line 3\r\n  sxhkd is running\r\n"}) {
    EXPECT_NE(evidence.find(part), std::string::npos) << evidence;
  }
  EXPECT_NE(OwnerEvidence(mcWin, 'E', true, {}).find("No known program declares it."), std::string::npos);
}

}  // namespace
}  // namespace qv
