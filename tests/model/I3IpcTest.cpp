// Sway and i3 asked over their IPC: the framing of a request and the reader of
// its reply, good and bad; the configuration reader's Sway options, included
// files and modes; and the owner source over scripted sockets, down to the
// probe of a Wayland session.

#include "model/owners/I3Ipc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Process.h"
#include "common/ScopedVariable.h"
#include "common/TempFolder.h"
#include "fakes/FakeOwners.h"
#include "fakes/FakePlatform.h"
#include "model/HotkeyText.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/clsKey.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerSources.h"

namespace qv {
namespace {

using owners::I3IpcGetBindingState;
using owners::I3IpcGetConfig;
using owners::I3IpcMessage;

// The header of a reply as the window manager frames it, any length and type.
std::string Header(std::uint32_t length, std::uint32_t type) {
  // The header is the six magic bytes followed by the length and then the type, each copied as the
  // four bytes of a uint32 in memory, so in the machine's byte order; for example, length 2 and
  // type 9 give a 14-byte header.
  std::string header = "i3-ipc";
  header.append(reinterpret_cast<const char*>(&length), 4);
  header.append(reinterpret_cast<const char*>(&type), 4);
  return header;
}

// The length is taken from the payload, so a reply built here is always consistent; the tests that
// need a lying length call Header directly with a payload of another size.
std::string Reply(std::uint32_t type, const std::string& payload) {
  return Header(static_cast<std::uint32_t>(payload.size()), type) + payload;
}

// "sway-part-1.conf:2 Win+D = wofi --show drun (sway)": a binding with its file's name.
std::vector<std::string> Described(const std::vector<TOwnerBinding>& bindings) {
  // Each binding becomes one line of the form shown above, so that a whole reading can be compared
  // as one text and a failure shows every binding.
  std::vector<std::string> lines;
  for (const TOwnerBinding& b : bindings) {
    // When the path holds no '/', rfind gives npos and npos + 1 wraps to 0, so the whole name is
    // kept; "cfg" and "sway IPC" appear unchanged.
    lines.push_back(b.File.substr(b.File.rfind('/') + 1) + ":" + std::to_string(b.Line) + " " +
                    CombinationText(b.Chord, b.KeyCode) + " = " + b.Program + " (" + b.Holder + ")");
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  // Every line, the last included, ends with a newline, so an empty list joins to "" and a
  // one-line list to that line plus "\n".
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Key code 41 maps to 'F' and every other code to 0, which lets "bindcode $mod+41" read as Win+F
// in the Sway tests.
int TestKeyCodes(std::uint32_t keyCode) { return keyCode == 41 ? 'F' : 0; }

// The request carries the get-config type, 9, and the payload "ab": 14 header bytes, then 2 of
// payload, so the length field reads 2 and the payload starts at offset 14.
TEST(I3Ipc, MessageIsMagicLengthTypeInTheMachinesOrderThenPayload) {
  const std::string message = I3IpcMessage(I3IpcGetConfig, "ab");
  // Since the payload starts at offset 14 and the size is the header size plus 2, the header size
  // is 14 bytes.
  ASSERT_EQ(message.size(), owners::I3IpcHeaderSize + 2);
  EXPECT_EQ(message.substr(0, 6), "i3-ipc");
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, message.data() + 6, 4);
  std::memcpy(&type, message.data() + 10, 4);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(type, 9u);
  EXPECT_EQ(message.substr(14), "ab");
}

// Each answer is fed through a scripted connection; whatever it holds, the request sent is the
// same empty get-config message, and on any problem the payload stays empty.
TEST(I3Ipc, RepliesGoodAndBad) {
  const std::string config = R"({"config": "bindsym Mod4+a nop"})";
  struct TCase {
    const char* What;
    std::string Answer;
    std::string Payload;
    std::string Problem;  // a part of it
  };
  // "not i3-ipc" changes only the magic and keeps the rest of a valid reply; the event type
  // 0x80000009 is named in decimal as 2147483657; 10 bytes stop inside the 14-byte header, 20
  // bytes stop 6 bytes into the payload; 0xFFFFFFF0 is 4294967280; the last case sends only a
  // header, and the size is refused before any payload is awaited.
  const TCase cases[] = {
      {"good", Reply(9, config), config, ""},
      {"empty payload", Reply(9, ""), "", ""},
      {"nothing", "", "", "no reply in time"},
      {"not i3-ipc", "i3-ipX" + Reply(9, config).substr(6), "", "no i3-ipc message"},
      {"plain text", "HTTP/1.1 400 Bad Request\r\n\r\n", "", "no i3-ipc message"},
      {"wrong type", Reply(12, config), "", "of type 12, not 9"},
      {"an event", Reply(0x80000009u, config), "", "of type 2147483657, not 9"},
      {"header cut short", Reply(9, config).substr(0, 10), "", "cut short"},
      {"payload cut short", Reply(9, config).substr(0, 20), "", "cut short"},
      {"giant length", Header(0xFFFFFFF0u, 9) + config, "", "4294967280 bytes long, more than the reader takes"},
      {"one past the limit", Header(owners::MaxI3IpcReply + 1, 9), "", "more than the reader takes"},
  };
  for (const TCase& c : cases) {
    std::string sent;
    std::size_t largest = 0;
    // The fake records the bytes the request writes in `sent` and reports through `largest` the
    // figure checked against MaxI3IpcReply at the end of each case.
    fakes::TScriptedConnection connection(c.Answer, {}, sent, largest);
    const owners::TI3IpcReply reply = owners::I3IpcRequest(connection, I3IpcGetConfig);
    EXPECT_EQ(sent, I3IpcMessage(9, "")) << c.What;
    EXPECT_EQ(reply.Payload, c.Payload) << c.What;
    if (c.Problem.empty()) {
      EXPECT_EQ(reply.Problem, "") << c.What;
    } else {
      // Problems are matched as a part of the text, so the reply may add its own context around
      // it.
      EXPECT_NE(reply.Problem.find(c.Problem), std::string::npos) << c.What << ": " << reply.Problem;
    }
    // A length past the limit is refused, not read (nor allocated).
    EXPECT_LE(largest, owners::MaxI3IpcReply) << c.What;
  }
}

// The reader takes the main text from "config" and a file from each "included_configs" entry that
// has both a string "path" and a string "raw_contents".
TEST(I3Ipc, ConfigReplies) {
  struct TCase {
    std::string Json;
    std::string Text;
    std::vector<std::string> Included;  // "path=text"
    std::string Problem;
  };
  // The cases cover i3 without a list, a list of two files, entries without path or text or with a
  // non-string path, a list that is a string, a deeply nested value under another key that still
  // parses, broken or empty JSON, and a reply whose "config" is missing, not a string or not in an
  // object.
  const TCase cases[] = {
      // i3 and older Sway: no list of included files.
      {R"({"config": "set $mod Mod4\nbindsym $mod+a nop\n"})", "set $mod Mod4\nbindsym $mod+a nop\n", {}, ""},
      {R"({"config": "main", "included_configs": [
          {"path": "/c/config", "raw_contents": "main", "variable_replaced_contents": "main"},
          {"path": "/c/d/x", "raw_contents": "bindsym a nop"}]})",
       "main",
       {"/c/config=main", "/c/d/x=bindsym a nop"},
       ""},
      // Entries without their path or text, and a list that is none, add nothing.
      {R"({"config": "c", "included_configs": [{"path": "/p"}, {"raw_contents": "r"}, 5, {"path": 1, "raw_contents": "r"}]})",
       "c",
       {},
       ""},
      {R"({"config": "c", "included_configs": "none"})", "c", {}, ""},
      {R"({"config": "c", "extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}", "c", {}, ""},
      {R"({"config": )", "", {}, "no JSON"},
      {"", "", {}, "no JSON"},
      {"\x01\x02", "", {}, "no JSON"},
      {R"({"configuration": "c"})", "", {}, "holds no \"config\""},
      {R"({"config": 5})", "", {}, "holds no \"config\""},
      {R"(["config"])", "", {}, "holds no \"config\""},
  };
  for (const TCase& c : cases) {
    const owners::TI3IpcConfig config = owners::ParseI3IpcConfig(c.Json);
    // The JSON is cut to 60 characters for the failure messages, as one case is over 200000 bytes
    // long.
    const std::string shown = c.Json.substr(0, 60);
    EXPECT_EQ(config.Text, c.Text) << shown;
    std::vector<std::string> included;
    for (const owners::TI3IpcIncluded& file : config.Included) included.push_back(file.Path + "=" + file.Text);
    EXPECT_EQ(included, c.Included) << shown;
    if (c.Problem.empty()) {
      EXPECT_EQ(config.Problem, "") << shown;
    } else {
      EXPECT_NE(config.Problem.find(c.Problem), std::string::npos) << shown << ": " << config.Problem;
    }
  }
}

// The mode name is taken verbatim, brackets and colon included; a non-string name, no name or
// broken JSON gives a problem.
TEST(I3Ipc, BindingStateReplies) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"name": "default"})", "default"},
      {R"({"name": "Exit: [l]ogout"})", "Exit: [l]ogout"},
      {R"({"name": 3})", "problem"},
      {R"({})", "problem"},
      {"{", "problem"},
  };
  for (const auto& [json, expected] : cases) {
    const owners::TI3IpcMode mode = owners::ParseI3IpcBindingState(json);
    // Any problem collapses to "problem", so a case expects either the exact name or a failure,
    // without its wording.
    EXPECT_EQ(mode.Problem.empty() ? mode.Name : "problem", expected) << json;
  }
}

#ifndef _WIN32
// Included files are found by POSIX paths, as Sway and i3 write them.
TEST(I3ConfigReader, SwayOptionsIncludedFilesSwitchesAndGestures) {
  // The fixture lies beside the test executable; an empty text means it was not found, and the
  // assertion stops there.
  const std::string file = testing::ExecutableDir() + "owner-fixtures/sway-config";
  const std::string text = testing::ReadBytes(file);
  ASSERT_FALSE(text.empty());
  TI3ConfigOptions options;
  // The holder set here appears in each described binding; ReadIncludes makes the reader follow
  // the file's include lines.
  options.Holder = "sway";
  options.ReadIncludes = true;
  // TestKeyCodes turns the fixture's bindcode into a key.
  const TOwnerReading reading = ReadI3Config(text, file, TestKeyCodes, options);
  // The included files' bindings (in the order of their names, with the
  // variables set before and in them) come before the including file's.
  EXPECT_EQ(Joined(Described(reading.Bindings)),
            Joined({
                "sway-part-1.conf:2 Win+D = wofi --show drun (sway)",
                "sway-part-2.conf:2 Shift+Win+D = wofi --show drun --prompt 2 (sway)",
                "sway-config:4 Win+Enter = foot (sway)",
                "sway-config:5 Mute = pactl set-sink-mute @DEFAULT_SINK@ toggle (sway)",
                "sway-config:6 Shift+Win+E = exit (sway)",
                // A release binding claims the combination as any other.
                "sway-config:7 Win+X = notify-send x (sway)",
                // Mouse options on a key leave it a key binding.
                "sway-config:9 Win+Q = kill (sway)",
                "sway-config:17 Win+F = fullscreen toggle (sway)",
            }));
  // Each pair is a line of the fixture and a part of the note expected for it, in the order the
  // notes are given.
  const std::vector<std::pair<int, std::string>> notes = {
      {8, "a mouse button"},
      {10, "lid:on: a switch, no key combination"},
      {11, "swipe:3:right: a touchpad gesture, no key combination"},
      {12, "mode \"resize\" are only grabbed while that mode is on"},
      {15, "sway-missing.conf: not read"},
  };
  ASSERT_EQ(reading.Notes.size(), notes.size()) << Joined(reading.Notes);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // rfind with position 0 can only match at the start, so this checks that the note begins with
    // "file:line: ".
    EXPECT_EQ(reading.Notes[i].rfind(file + ":" + std::to_string(notes[i].first) + ": ", 0), 0u) << reading.Notes[i];
    EXPECT_NE(reading.Notes[i].find(notes[i].second), std::string::npos) << reading.Notes[i];
  }

  // Without following them, each include line is one note.
  options.ReadIncludes = false;
  // With includes not followed, the six bindings of the main file remain, and each of its three
  // include lines gives a note.
  const TOwnerReading alone = ReadI3Config(text, file, TestKeyCodes, options);
  EXPECT_EQ(alone.Bindings.size(), 6u);
  EXPECT_EQ(std::count_if(
                alone.Notes.begin(), alone.Notes.end(),
                [](const std::string& note) { return note.find("included files are not read") != std::string::npos; }),
            3);
}
#endif

TEST(I3ConfigReader, IncludedTextsOfTheWindowManagerComeFirst) {
  // Texts holds the files' contents by path, and Home is what "~" and "$HOME" stand for.
  TI3ConfigOptions options;
  options.ReadIncludes = true;
  options.Home = "/home/u/";
  options.Texts = {{"/home/u/.config/i3/d/b.conf", "bindsym Mod4+b nop"},
                   {"/home/u/.config/i3/d/a.conf", "bindsym Mod4+a nop\ninclude ../c.conf"},
                   {"/home/u/.config/i3/c.conf", "bindsym Mod4+c nop"},
                   {"/home/u/keys", "bindsym Mod4+k nop"},
                   {"/home/u/.config/i3/d/.hidden.conf", "bindsym Mod4+h nop"}};
  const std::string text = "include d/*.conf\ninclude ~/keys\ninclude \"$HOME/keys\"\nbindsym Mod4+m nop\n";
  // No key-code function is needed, as these texts hold no bindcode.
  const TOwnerReading reading = ReadI3Config(text, "/home/u/.config/i3/config", nullptr, options);
  // A glob in name order, a relative path from the including file's folder,
  // the home folder, and a file already read is not read again.
  EXPECT_EQ(Joined(Described(reading.Bindings)), Joined({
                                                     "c.conf:1 Win+C = nop (i3)",
                                                     "a.conf:1 Win+A = nop (i3)",
                                                     "b.conf:1 Win+B = nop (i3)",
                                                     "keys:1 Win+K = nop (i3)",
                                                     "config:4 Win+M = nop (i3)",
                                                 }));
  // Neither the repeated include nor the skipped hidden file gives a note.
  EXPECT_TRUE(reading.Notes.empty()) << Joined(reading.Notes);

  // A file that includes itself ends after a bounded depth, or at once.
  options.Texts = {{"/c/loop", "include loop\nbindsym Mod4+l nop"}};
  // /c/main includes /c/loop, which includes itself; its binding appears once, at loop:2.
  const TOwnerReading loop = ReadI3Config("include loop", "/c/main", nullptr, options);
  EXPECT_EQ(Joined(Described(loop.Bindings)), "loop:2 Win+L = nop (i3)\n");

  // A pattern over a folder of many files reads a bounded number of them.
  options.Texts.clear();
  // Names 1000 to 1299 have the same length, so name order is numeric order.
  for (int i = 0; i < 300; ++i) options.Texts.emplace_back("/c/d/" + std::to_string(1000 + i), "bindsym Mod4+a nop");
  const TOwnerReading many = ReadI3Config("include d/*", "/c/main", nullptr, options);
  // The limit of 256 counts the main file, which has no binding here, so 255 included files give
  // one binding each and the remaining 45 are skipped with one note.
  EXPECT_EQ(many.Bindings.size(), 255u) << "the main file and 255 included";
  EXPECT_EQ(Joined(many.Notes), "/c/main:1: more than 256 files included; the rest are skipped\n");
}

TEST(I3ConfigReader, BindingsOfTheActiveModeOnly) {
  const std::string text =
      "bindsym Mod4+r mode resize\n"
      "mode \"resize\" {\n"
      "  bindsym Left resize shrink width 10px\n"
      "  bar {\n"
      "    bindsym button4 nop\n"
      "  }\n"
      "}\n"
      "mode --pango_markup \"Exit: [l]ogout\" {\n"
      "  bindsym l exit\n"
      "}\n"
      "bindsym Mod4+Return exec foot\n";
  struct TCase {
    std::string Active;
    std::vector<std::string> Bindings;
    std::vector<std::string> Notes;
  };
  const std::string resizeNote =
      "cfg:2: the bindings of mode \"resize\" are only grabbed while that mode is on; skipped";
  const std::string exitNote =
      "cfg:8: the bindings of mode \"Exit: [l]ogout\" are only grabbed while that mode is on; skipped";
  const TCase cases[] = {
      {"", {"cfg:1 Win+R = mode resize (i3)", "cfg:11 Win+Enter = foot (i3)"}, {resizeNote, exitNote}},
      {"default", {"cfg:1 Win+R = mode resize (i3)", "cfg:11 Win+Enter = foot (i3)"}, {resizeNote, exitNote}},
      {"resize",
       {"cfg:3 Left = resize shrink width 10px (i3)"},
       {"cfg:1: mode \"resize\" is on: the bindings outside it are not grabbed now; skipped", exitNote}},
      {"Exit: [l]ogout",
       {"cfg:9 L = exit (i3)"},
       {"cfg:1: mode \"Exit: [l]ogout\" is on: the bindings outside it are not grabbed now; skipped", resizeNote}},
      {"gone",
       {},
       {"cfg:1: mode \"gone\" is on: the bindings outside it are not grabbed now; skipped", resizeNote, exitNote}},
  };
  for (const TCase& c : cases) {
    // Fresh options each round, so only the active mode varies and the holder keeps its default,
    // "i3".
    TI3ConfigOptions options;
    options.ActiveMode = c.Active;
    const TOwnerReading reading = ReadI3Config(text, "cfg", nullptr, options);
    EXPECT_EQ(Joined(Described(reading.Bindings)), Joined(c.Bindings)) << c.Active;
    EXPECT_EQ(Joined(reading.Notes), Joined(c.Notes)) << c.Active;
  }
}

// The source over scripted sockets, with no process running: that the window
// manager answered says that it runs.
class SwayIpcSourceTest : public ::testing::Test {
 protected:
  // Each call builds a new source, so each reading connects again through the fake sockets.
  TOwnerIndex Read() {
    TOwnerSources sources;
    sources.push_back(CreateSwayIpcSource(TestKeyCodes));
    return TOwnerIndex::Read(sources);
  }

  static std::string ConfigReply(const std::string& json) { return Reply(I3IpcGetConfig, json); }
  static std::string ModeReply(const std::string& mode) {
    return Reply(I3IpcGetBindingState, R"({"name": ")" + mode + R"("})");
  }

  // The fakes stand for the local socket layer and an empty process table; both socket variables
  // are set, so a test can see which one is asked.
  fakes::TFakeLocalSockets FSockets;
  fakes::TFakeProcessTable FProcesses{{}};
  testing::TScopedVariable FSway{"SWAYSOCK", "/run/user/1000/sway-ipc.1000.42.sock"};
  testing::TScopedVariable FI3{"I3SOCK", "/run/user/1000/i3/ipc-socket.7"};
  // The main file as Sway lists it, and a file of config.d known only from the reply.
  const std::string FConfigJson =
      R"({"config": "set $mod Mod4\ninclude config.d/*\nbindsym $mod+Return exec foot\nmode \"resize\" {\n  bindsym Left resize shrink width 10px\n}\nbindcode $mod+41 fullscreen\n",
      "included_configs": [
        {"path": "/home/u/.config/sway/config", "raw_contents": "set $mod Mod4\ninclude config.d/*\nbindsym $mod+Return exec foot\nmode \"resize\" {\n  bindsym Left resize shrink width 10px\n}\nbindcode $mod+41 fullscreen\n"},
        {"path": "/home/u/.config/sway/config.d/extra", "raw_contents": "bindsym $mod+e exec extra"}]})";
};

TEST_F(SwayIpcSourceTest, SwayInTheDefaultMode) {
  // The fake answers with these bytes in turn, so the config reply must come before the
  // binding-state reply, in the order of the requests.
  FSockets.Answer = ConfigReply(FConfigJson) + ModeReply("default");
  const TOwnerIndex index = Read();
  // With both variables set, only the Sway socket is connected.
  EXPECT_EQ(FSockets.Paths, std::vector<std::string>{"/run/user/1000/sway-ipc.1000.42.sock"}) << "Sway before i3";
  // Get-config (9) then get-binding-state (12), each with an empty payload.
  EXPECT_EQ(FSockets.Sent, I3IpcMessage(9, "") + I3IpcMessage(12, ""));
  // The included file's binding comes first; bindcode 41 reads as Win+F through TestKeyCodes; the
  // resize mode's Left is skipped with a note at the mode's line.
  EXPECT_EQ(Joined(Described(index.Bindings())), Joined({
                                                     "extra:1 Win+E = extra (sway)",
                                                     "config:3 Win+Enter = foot (sway)",
                                                     "config:7 Win+F = fullscreen (sway)",
                                                 }));
  for (const TOwnerBinding& binding : index.Bindings()) {
    EXPECT_EQ(binding.Source, "Sway/i3 IPC");
    EXPECT_TRUE(binding.Running) << "it answered, so it runs";
  }
  // Bindings of the main file carry the path from the reply's list.
  EXPECT_EQ(index.Bindings()[1].File, "/home/u/.config/sway/config");
  ASSERT_EQ(index.Sources().size(), 1u);
  EXPECT_EQ(index.Sources()[0].Name, "Sway/i3 IPC");
  EXPECT_TRUE(index.Sources()[0].Found);
  EXPECT_EQ(Joined(index.Notes()),
            "/home/u/.config/sway/config:4: the bindings of mode \"resize\" are only grabbed while that mode is on; "
            "skipped\n");
}

TEST_F(SwayIpcSourceTest, TheActiveModeAndAConfigWithoutItsPath) {
  // No list of files and an unquoted mode name; with no path known, the bindings' file reads "sway
  // IPC", so the relative include cannot be resolved.
  FSockets.Answer =
      ConfigReply(
          R"({"config": "include config.d/*\nbindsym Mod4+r mode resize\nmode resize {\nbindsym Left resize\n}"})") +
      ModeReply("resize");
  const TOwnerIndex index = Read();
  EXPECT_EQ(Joined(Described(index.Bindings())), "sway IPC:4 Left = resize (sway)\n");
  EXPECT_EQ(
      Joined(index.Notes()),
      Joined({"sway IPC:1: config.d/*: a path relative to the configuration's folder, which is not known; skipped",
              "sway IPC:2: mode \"resize\" is on: the bindings outside it are not grabbed now; skipped"}));
}

#ifndef _WIN32
// Sway 1.7 lists no included files: the configuration is found in its usual
// place by its text, and what it includes is read from there.
TEST_F(SwayIpcSourceTest, TheConfigurationFoundInItsUsualPlace) {
  testing::TTempFolder home;
  fakes::TFakeSystem system;
  // One folder serves as home and configuration folder, and the guard installs the fake system for
  // this test's scope.
  system.FolderPath = home.Path().string() + "/";  // the home and the configuration folder alike
  fakes::TSystemGuard guard(&system);
  std::filesystem::create_directories(home / "sway/config.d");
  const std::string text = "set $mod Mod4\ninclude config.d/*\nbindsym $mod+Return exec foot\n";
  testing::WriteBytes(home / "sway/config", text);
  testing::WriteBytes(home / "sway/config.d/keys", "bindsym $mod+e exec extra\n");
  // The reply's text equals the file written above, which is how the file on disk is recognised.
  FSockets.Answer = ConfigReply(R"({"config": "set $mod Mod4\ninclude config.d/*\nbindsym $mod+Return exec foot\n"})") +
                    ModeReply("default");
  const TOwnerIndex index = Read();
  EXPECT_EQ(Joined(Described(index.Bindings())),
            Joined({"keys:1 Win+E = extra (sway)", "config:3 Win+Enter = foot (sway)"}));
  // The second binding's file is the real path, as the first comes from the included file.
  ASSERT_EQ(index.Bindings().size(), 2u);
  EXPECT_EQ(index.Bindings()[1].File, home.Text("sway/config"));
  EXPECT_TRUE(index.Notes().empty()) << Joined(index.Notes());
}

// Started with a configuration elsewhere: the file on its command line, where
// it holds the text that was loaded, and its includes read beside it.
TEST_F(SwayIpcSourceTest, TheConfigurationItWasStartedWith) {
  testing::TTempFolder folder;
  fakes::TFakeSystem system;
  // The home folder here holds no configuration, so the file can only be found from the command
  // line.
  system.FolderPath = folder.Text("home/");
  fakes::TSystemGuard guard(&system);
  std::filesystem::create_directories(folder / "session/parts");
  const std::string text = "include parts/*\nbindsym Mod4+Return exec foot\n";
  testing::WriteBytes(folder / "session/config", text);
  testing::WriteBytes(folder / "session/parts/keys", "bindsym Mod4+e exec extra\n");
  // "changed" holds other text than the reply, so naming it with -c does not count as the loaded
  // file.
  testing::WriteBytes(folder / "session/changed", "bindsym Mod4+Return exec other\n");
  FSockets.Answer = ConfigReply(R"({"config": "include parts/*\nbindsym Mod4+Return exec foot\n"})") +
                    ModeReply("default");
  const std::string config = folder.Text("session/config");
  // The same file by a path relative to this process's working folder, which
  // is not the window manager's.
  const std::string fromHere = testing::PathText(
      std::filesystem::relative(folder / "session/config", std::filesystem::current_path()));
  // The relative path must not begin with '/', or the case would test nothing.
  ASSERT_NE(fromHere.rfind('/', 0), 0u) << fromHere;
  // The option is accepted as -c PATH, -cPATH, --config PATH and --config=PATH, also after other
  // options and for i3; a relative path, an option after "--", a -c with no value and no arguments
  // leave the file unknown.
  const struct {
    std::vector<std::string> Arguments;
    std::string File;  // empty: not known
  } cases[] = {
      {{"sway", "-c", config}, config},
      {{"sway", "-c" + config, "-d"}, config},
      {{"sway", "--config", config}, config},
      {{"sway", "--debug", "--config=" + config}, config},
      {{"i3", "-V", "-c", config}, config},
      {{"sway", "-c", folder.Text("session/changed")}, ""},  // edited since: not what was loaded
      {{"sway", "-c", "session/config"}, ""},                 // relative to a folder we do not know
      {{"sway", "-c", fromHere}, ""},
      {{"sway", "--", "-c", config}, ""},
      {{"sway", "-c"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.Arguments));
    // The fake reports these arguments as the command line of the process behind the socket.
    FSockets.PeerArguments = c.Arguments;
    const TOwnerIndex index = Read();
    if (c.File.empty()) {
      EXPECT_EQ(Joined(Described(index.Bindings())), "sway IPC:2 Win+Enter = foot (sway)\n");
    } else {
      EXPECT_EQ(Joined(Described(index.Bindings())),
                Joined({"keys:1 Win+E = extra (sway)", "config:2 Win+Enter = foot (sway)"}));
      ASSERT_EQ(index.Bindings().size(), 2u);
      EXPECT_EQ(index.Bindings()[1].File, c.File);
    }
  }
}
#endif

TEST_F(SwayIpcSourceTest, I3WhereOnlyItsSocketIsNamed) {
  // With SWAYSOCK unset, I3SOCK is the one connected.
  testing::TScopedVariable noSway("SWAYSOCK", std::nullopt);
  FSockets.Answer = ConfigReply(R"({"config": "bindsym Mod1+F2 exec dmenu_run"})") + ModeReply("default");
  // i3's own file, read by another source: its holder runs as well, though
  // the process table lists nothing.
  TOwnerSources sources;
  // A binding declared for holder i3 by another source comes first, in the order of the sources.
  sources.push_back(std::make_unique<fakes::TFixedOwnerSource>(
      TOwnerReading{{fakes::DeclaredBinding(mcWin, 'T', "xterm", "i3")}, {}}));
  sources.push_back(CreateSwayIpcSource(TestKeyCodes));
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  EXPECT_EQ(FSockets.Paths, std::vector<std::string>{"/run/user/1000/i3/ipc-socket.7"});
  EXPECT_EQ(Joined(Described(index.Bindings())),
            Joined({".i3rc:3 Win+T = xterm (i3)", "i3 IPC:1 Alt+F2 = dmenu_run (i3)"}));
  // Both are running: the IPC source answered as i3, which marks i3's other binding too, although
  // the process table is empty.
  EXPECT_TRUE(index.Bindings()[0].Running);
  EXPECT_TRUE(index.Bindings()[1].Running);
}

TEST_F(SwayIpcSourceTest, NoSocketNoSource) {
  testing::TScopedVariable noSway("SWAYSOCK", std::nullopt);
  // An empty I3SOCK counts as unset: no connection, no note, and the source is not found.
  testing::TScopedVariable noI3("I3SOCK", "");
  const TOwnerIndex index = Read();
  EXPECT_TRUE(FSockets.Paths.empty());
  EXPECT_FALSE(index.Sources()[0].Found);
  EXPECT_TRUE(index.Notes().empty()) << "no window manager of the kind is no news";
}

TEST_F(SwayIpcSourceTest, ABadAnswerIsOneNoteAndNoSource) {
  // Refused makes an empty answer a refused connection; "i3-ipX" is 6 bytes, shorter than the
  // 14-byte header, so it is cut short before the magic is checked, while the 22-byte text fails
  // the magic.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no connection: Connection refused"},
      {"i3-ipX", "cut short"},
      {"not i3-ipc, not at all", "no i3-ipc message"},
      {ConfigReply("{\"config\": "), "no JSON"},
      {ConfigReply("{}"), "holds no \"config\""},
      {Header(0x7FFFFFFF, I3IpcGetConfig), "more than the reader takes"},
  };
  for (const auto& [answer, problem] : cases) {
    FSockets.Refused = answer.empty();
    FSockets.Answer = answer;
    const TOwnerIndex index = Read();
    EXPECT_FALSE(index.Sources()[0].Found) << problem;
    EXPECT_TRUE(index.Bindings().empty()) << problem;
    ASSERT_EQ(index.Notes().size(), 1u) << problem;
    // The note starts with the source's name, the holder and the socket path.
    EXPECT_EQ(index.Notes()[0].rfind("Sway/i3 IPC: sway (/run/user/1000/sway-ipc.1000.42.sock): ", 0), 0u)
        << index.Notes()[0];
    EXPECT_NE(index.Notes()[0].find(problem), std::string::npos) << index.Notes()[0];
  }

  // Without the binding state the default mode is taken, and said so.
  FSockets.Refused = false;
  // Only the config reply: the binding-state request gets nothing, and the default mode is used
  // with a note while the source is still found.
  FSockets.Answer = ConfigReply(R"({"config": "bindsym Mod4+Return exec foot"})");
  const TOwnerIndex index = Read();
  EXPECT_TRUE(index.Sources()[0].Found);
  EXPECT_EQ(index.Bindings().size(), 1u);
  ASSERT_EQ(index.Notes().size(), 1u);
  EXPECT_NE(index.Notes()[0].find("the active mode is not known"), std::string::npos) << index.Notes()[0];
}

TEST_F(SwayIpcSourceTest, OnAWaylandSessionWhatSwayBindsIsHeld) {
  FSockets.Answer = ConfigReply(FConfigJson) + ModeReply("default");
  TOwnerSources registry;
  registry.push_back(CreateSwayIpcSource(TestKeyCodes));
  // The probes report Alt+Ctrl+T as held; the run adds what the registry's Sway source binds.
  TProbeSession session(platform::CreateNullProbes({HotkeyOf(mcAltCtrl, 'T')}), true);
  THotkeyTestRun run(session, registry);
  TKeyList keys;
  for (const auto& [chord, key] :
       std::vector<std::pair<TModChord, int>>{{mcAltCtrl, 'T'}, {mcWin, 0x0D}, {mcWin, 'E'}, {mcNone, 0x25}}) {
    keys.Add(std::make_unique<TKey>(kgAlpha, chord, key));
  }
  run.Run(keys, false);
  std::vector<bool> held;
  for (int i = 0; i < keys.Count(); ++i) held.push_back(keys.Items(i).ProbedRegistered());
  EXPECT_EQ(held, (std::vector<bool>{true, true, true, false})) << "Left is resize mode's only";
  // The run's notice names the source that held keys.
  EXPECT_NE(run.Notice().find("Sway/i3 IPC"), std::string::npos) << run.Notice();
}

}  // namespace
}  // namespace qv
