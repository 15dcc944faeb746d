// The X server's list of grabs as its log holds it, and finding the server of
// a display: text in, answers out, no server needed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/TempFolder.h"
#include "platform/x11/ServerGrabList.h"
#include "platform/x11/ServerLog.h"

namespace qv::platform::x11 {
namespace {

// What Xvfb wrote for xbindkeys holding Ctrl+Alt+T (keycode 28) with and
// without CapsLock, and a button grab of a window manager.
constexpr const char* XvfbList =
    "Printing all currently registered grabs\n"
    "  Printing all registered grabs of client pid 20217 xbindkeys -n -f /tmp/rc\n"
    "  grab 0x40200002 (core), type 'KeyPress' on window 0x50d\n"
    "    detail 28 (mask 0), modifiersDetail 12 (mask 0)\n"
    "    device 'Virtual core keyboard' (3), modifierDevice 'Virtual core keyboard' (3)\n"
    "    core event mask 0x3\n"
    "    owner-events false, kb 1 ptr 1, confine 0x0, cursor 0x0\n"
    "  grab 0x40200003 (core), type 'KeyPress' on window 0x50d\n"
    "    detail 28 (mask 0), modifiersDetail 14 (mask 0)\n"
    "  Printing all registered grabs of client pid 31 openbox\n"
    "  grab 0x40400001 (core), type 'ButtonPress' on window 0x50d\n"
    "    detail 1 (mask 0), modifiersDetail 8 (mask 0)\n"
    "  Printing all registered grabs of client pid 20253 xdotool key XF86LogGrabInfo\n"
    "End list of registered passive grabs\n";

// The Xvfb list names three clients: xbindkeys with two KeyPress grabs, openbox with one
// ButtonPress grab, and xdotool with none. The expected results require only key grabs to come
// back, each carrying the pid and command of the client header above it.
TEST(ServerGrabList, ReadsEachKeyGrabWithItsClient) {
  const auto grabs = ParseServerGrabList(XvfbList);
  ASSERT_TRUE(grabs);
  // Two, not three: openbox's ButtonPress grab is not a key grab, and the xdotool header adds
  // nothing because no grab follows it.
  ASSERT_EQ(grabs->size(), 2u);
  EXPECT_EQ((*grabs)[0].Pid, 20217);
  EXPECT_EQ((*grabs)[0].Command, "xbindkeys -n -f /tmp/rc");
  EXPECT_EQ((*grabs)[0].KeyCode, 28u);
  EXPECT_EQ((*grabs)[0].Modifiers, 12u);
  // 12 is an ordinary modifier mask and not the any-modifier value of either protocol, so
  // AnyModifier stays false and Modifiers keeps the number exactly as printed.
  EXPECT_FALSE((*grabs)[0].AnyModifier);
  // The CapsLock twin differs only in modifiers: 14 is 12 with the X Lock bit (2) set, and it is
  // reported as a grab of its own.
  EXPECT_EQ((*grabs)[1].Modifiers, 14u);
}

// Each case gives a log text and what the parser must find. Complete says whether a list with both
// a start line and an end line exists at all, and the remaining fields describe the last such
// list. A time stamp or journal prefix before each marker, and a CR before each LF, must not
// change the result.
TEST(ServerGrabList, TakesTheLastCompleteListWhateverStandsBeforeEachLine) {
  struct TCase {
    const char* Name;
    std::string Text;
    bool Complete;
    // All key codes of the list found, in order; empty when the list holds no usable key grab.
    std::vector<std::uint32_t> KeyCodes;  // of the list found
    // Pid and Command are those of the first grab and are checked only when the list has one. The
    // defaults 0 and "" are also the expected answer for a client whose pid or command the server
    // could not print.
    long Pid = 0;
    std::string Command;
  };
  // The trailing space after the command in the client line must be trimmed, as the expected
  // "/usr/bin/sxhkd" shows.
  const std::string xorgLog =
      "[  1234.001] (II) config/udev: Adding input device\n"
      "[  1234.567] Printing all currently registered grabs\n"
      "[  1234.567]   Printing all registered grabs of client pid 4711 /usr/bin/sxhkd \n"
      "[  1234.567]   grab 0x1a00001 (core), type 'KeyPress' on window 0x1e3\n"
      "[  1234.567]     detail 71 (mask 0), modifiersDetail 64 (mask 0)\n"
      "[  1234.568] End list of registered passive grabs\n";
  // In "a list cut off before a newer one", the first list never reaches its end line before
  // xorgLog's start line, so it is dropped and 71 is found, not 50. In "a list the server has not
  // finished", a new start after a complete list leaves the complete list as the answer. In the
  // last case, a missing detail and the values 300 and 70000 are rejected, which leaves a complete
  // but empty list. A "GetLocalClientCreds() failed" line yields pid 0, and a header with only uid
  // and gid yields pid 88 with no command.
  const std::vector<TCase> cases = {
      {"an Xorg log with time stamps", xorgLog, true, {71}, 4711, "/usr/bin/sxhkd"},
      {"a journal's prefix",
       "Dec 17 03:10:01 host Xwayland[9]: Printing all currently registered grabs\n"
       "Dec 17 03:10:01 host Xwayland[9]:   Printing all registered grabs of client pid 7 i3\n"
       "Dec 17 03:10:01 host Xwayland[9]:   grab 0x1 (core), type 'KeyPress' on window 0x1\n"
       "Dec 17 03:10:01 host Xwayland[9]:     detail 36 (mask 0), modifiersDetail 64 (mask 0)\n"
       "Dec 17 03:10:01 host Xwayland[9]: End list of registered passive grabs\n",
       true,
       {36},
       7,
       "i3"},
      {"CR LF line ends", "Printing all currently registered grabs\r\n"
                          "  Printing all registered grabs of client pid 5 prog\r\n"
                          "  grab 0x1 (core), type 'KeyPress' on window 0x1\r\n"
                          "    detail 10 (mask 0), modifiersDetail 4 (mask 0)\r\n"
                          "End list of registered passive grabs\r\n",
       true, {10}, 5, "prog"},
      {"an older list before a newer one",
       std::string(XvfbList) + xorgLog, true, {71}, 4711, "/usr/bin/sxhkd"},
      {"a list cut off before a newer one",
       "Printing all currently registered grabs\n"
       "  Printing all registered grabs of client pid 9 x\n"
       "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
       "    detail 50 (mask 0), modifiersDetail 4 (mask 0)\n" +
           xorgLog,
       true, {71}, 4711, "/usr/bin/sxhkd"},
      {"a list the server has not finished", xorgLog + "Printing all currently registered grabs\n"
                                                       "  Printing all registered grabs of client pid 9 x\n",
       true, {71}, 4711, "/usr/bin/sxhkd"},
      {"only an unfinished list", "Printing all currently registered grabs\n"
                                  "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
                                  "    detail 10 (mask 0), modifiersDetail 4 (mask 0)\n",
       false, {}, 0, ""},
      {"an end without a start", "End list of registered passive grabs\n", false, {}, 0, ""},
      {"nothing", "", false, {}, 0, ""},
      {"a client known by its credentials only",
       "Printing all currently registered grabs\n"
       "  Printing all registered grabs of client pid 88 uid 1000 gid 1000\n"
       "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
       "    detail 10 (mask 0), modifiersDetail 4 (mask 0)\n"
       "End list of registered passive grabs\n",
       true, {10}, 88, ""},
      {"a client the server knows nothing of",
       "Printing all currently registered grabs\n"
       "  GetLocalClientCreds() failed\n"
       "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
       "    detail 10 (mask 0), modifiersDetail 4 (mask 0)\n"
       "End list of registered passive grabs\n",
       true, {10}, 0, ""},
      {"a detail line cut short or out of range",
       "Printing all currently registered grabs\n"
       "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
       "    detail (mask 0), modifiersDetail 4 (mask 0)\n"
       "  grab 0x2 (core), type 'KeyPress' on window 0x1\n"
       "    detail 300 (mask 0), modifiersDetail 4 (mask 0)\n"
       "  grab 0x3 (core), type 'KeyPress' on window 0x1\n"
       "    detail 12 (mask 0), modifiersDetail 70000 (mask 0)\n"
       "End list of registered passive grabs\n",
       true, {}, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto grabs = ParseServerGrabList(c.Text);
    // has_value tells "no complete list" apart from "complete list without key grabs"; the second
    // case gives an empty vector, not nullopt.
    ASSERT_EQ(grabs.has_value(), c.Complete);
    if (!grabs) continue;
    std::vector<std::uint32_t> keyCodes;
    for (const TLoggedKeyGrab& grab : *grabs) keyCodes.push_back(grab.KeyCode);
    EXPECT_EQ(keyCodes, c.KeyCodes);
    // An empty list has no grab whose client could be checked.
    if (grabs->empty()) continue;
    EXPECT_EQ(grabs->front().Pid, c.Pid);
    EXPECT_EQ(grabs->front().Command, c.Command);
  }
}

// Each client header, and each failed-credentials line, replaces the current client entirely.
// Nothing is carried over from the client before it.
TEST(ServerGrabList, EachGrabBelongsToTheClientWrittenLastBeforeIt) {
  // A client whose credentials the server could not read, or whose command it
  // could not, must not inherit the pid or the command of the one before it.
  const auto grabs = ParseServerGrabList(
      "Printing all currently registered grabs\n"
      "  Printing all registered grabs of client pid 10 first --option\n"
      "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
      "    detail 10 (mask 0), modifiersDetail 4 (mask 0)\n"
      "  GetLocalClientCreds() failed\n"
      "  grab 0x2 (core), type 'KeyPress' on window 0x1\n"
      "    detail 11 (mask 0), modifiersDetail 4 (mask 0)\n"
      "  Printing all registered grabs of client pid 12 uid 1000 gid 1000\n"
      "  grab 0x3 (core), type 'KeyPress' on window 0x1\n"
      "    detail 12 (mask 0), modifiersDetail 4 (mask 0)\n"
      "  Printing all registered grabs of client pid 13 last\n"
      "  grab 0x4 (core), type 'KeyPress' on window 0x1\n"
      "    detail 13 (mask 0), modifiersDetail 4 (mask 0)\n"
      "End list of registered passive grabs\n");
  ASSERT_TRUE(grabs);
  std::vector<std::tuple<std::uint32_t, long, std::string>> found;
  for (const TLoggedKeyGrab& grab : *grabs) found.emplace_back(grab.KeyCode, grab.Pid, grab.Command);
  // Traced: 10 takes pid 10 and the full "first --option". 11 follows the failed line and gets 0
  // and "". 12's header has a pid but only uid and gid, so it gets 12 and "". 13 gets 13 and
  // "last".
  const std::vector<std::tuple<std::uint32_t, long, std::string>> expected = {
      {10, 10, "first --option"}, {11, 0, ""}, {12, 12, ""}, {13, 13, "last"}};
  EXPECT_EQ(found, expected);
}

// Core grabs print the any-modifier flag as 32768 (1 << 15). XInput2 grabs print it as a signed
// number, -2147483648 (1 << 31), and it must be recognised in that form too.
TEST(ServerGrabList, AnyModifierOfTheCoreAndOfXInput2) {
  const auto grabs = ParseServerGrabList(
      "Printing all currently registered grabs\n"
      "  Printing all registered grabs of client pid 3 a\n"
      "  grab 0x1 (core), type 'KeyPress' on window 0x1\n"
      "    detail 38 (mask 0), modifiersDetail 32768 (mask 0)\n"
      "  grab 0x2 (xi2), type 'KeyPress' on window 0x1\n"
      "    detail 39 (mask 0), modifiersDetail -2147483648 (mask 0)\n"
      "  grab 0x3 (core), type 'KeyPress' on window 0x1\n"
      "    detail 0 (mask 0), modifiersDetail 8 (mask 0)\n"
      "End list of registered passive grabs\n");
  ASSERT_TRUE(grabs);
  ASSERT_EQ(grabs->size(), 3u);
  EXPECT_TRUE((*grabs)[0].AnyModifier);
  EXPECT_TRUE((*grabs)[1].AnyModifier);
  // Modifiers 8 is an ordinary mask, so AnyModifier stays false even though key code 0 stands for
  // any key.
  EXPECT_FALSE((*grabs)[2].AnyModifier);
  EXPECT_EQ((*grabs)[2].KeyCode, 0u);  // every key under Alt
}

// Only an empty host or "unix" before the colon counts as local, followed by digits and an
// optional ".screen" that is ignored. A named host, even "localhost", gives nullopt, as do an
// empty string, a bare colon, non-digits, a missing colon and 99999999.
TEST(ServerLog, LocalDisplayNumbers) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {":0", 0},          {":57", 57},           {":1.0", 1},          {"unix:3", 3},
      {"unix:3.1", 3},    {"host:0", std::nullopt}, {"localhost:10.0", std::nullopt},
      {"", std::nullopt}, {":", std::nullopt},   {":x", std::nullopt}, {"0", std::nullopt},
      {":99999999", std::nullopt},
  };
  // Streaming the display names the failing case in the message.
  for (const auto& [display, number] : cases) EXPECT_EQ(LocalDisplayNumber(display), number) << display;
}

// The table has the layout of Linux's /proc/net/unix: inode in the seventh column, path in the
// eighth.
TEST(ServerLog, TheDisplaysSocketsAmongTheSystemsOwn) {
  const std::string table =
      "Num       RefCount Protocol Flags    Type St Inode Path\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 40011 /tmp/.X11-unix/X57\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 40010 @/tmp/.X11-unix/X57\n"
      "0000000000000000: 00000003 00000000 00000000 0001 03 40099 /tmp/.X11-unix/X57\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 40020 /tmp/.X11-unix/X5\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 40021 /tmp/.X11-unix/X570\n"
      "0000000000000000: 00000003 00000000 00000000 0001 03 40100\n"
      "garbage\n";
  // For display 57, both the path socket and the abstract one (leading "@") count. So does the
  // inode 40099 of a connection in another state on the same path.
  EXPECT_EQ(DisplaySocketInodes(table, 57), (std::set<unsigned long>{40010, 40011, 40099}));
  // The number must match whole: for 5, the X57 and X570 sockets are not taken, and for 57, X570
  // was not. Rows with no path and the "garbage" line are skipped.
  EXPECT_EQ(DisplaySocketInodes(table, 5), (std::set<unsigned long>{40020}));
  EXPECT_TRUE(DisplaySocketInodes(table, 1).empty());
  // An empty table gives an empty set rather than an error.
  EXPECT_TRUE(DisplaySocketInodes("", 0).empty());
}

TEST(ServerLog, TailReadsOnlyWhatIsWrittenAfterItOpened) {
  // A long-running Xorg's log is many megabytes, more than the tail keeps:
  // the list asked for must be found after all of it, and an older list in it
  // must not be taken.
  qv::testing::TTempFolder folder;
  const std::filesystem::path path = folder.Path() / "Xorg.0.log";
  // The old content starts with a complete list (XvfbList), which the tail must never return.
  std::string old = std::string(XvfbList);
  while (old.size() < (5u << 20)) old += "[  1234.001] (II) config/udev: Adding input device\n";
  qv::testing::WriteBytes(path, old);
  TLogTail tail(qv::testing::PathText(path));
  ASSERT_TRUE(tail.IsOpen());
  // The tail starts at the end of the file as it stood when opened, so nothing is returned yet.
  EXPECT_EQ(tail.Read(), "");
  const std::string added =
      "[  1234.567] Printing all currently registered grabs\n"
      "[  1234.567]   Printing all registered grabs of client pid 4711 sxhkd\n"
      "[  1234.567]   grab 0x1a00001 (core), type 'KeyPress' on window 0x1e3\n"
      "[  1234.567]     detail 71 (mask 0), modifiersDetail 64 (mask 0)\n"
      "[  1234.568] End list of registered passive grabs\n";
  {
    // Binary append keeps the "\n" line ends byte for byte, so the comparison below is exact on
    // every platform.
    std::ofstream log(path, std::ios::binary | std::ios::app);
    log << added;
  }
  // Exactly the appended bytes come back, none of the older content.
  EXPECT_EQ(tail.Read(), added);
  // A second Read must still yield the list, so Read returns everything written since the tail
  // opened, not only what came after the previous call.
  const auto grabs = ParseServerGrabList(tail.Read());
  ASSERT_TRUE(grabs);
  ASSERT_EQ(grabs->size(), 1u);
  EXPECT_EQ(grabs->front().KeyCode, 71u);
  EXPECT_EQ(grabs->front().Pid, 4711);
}

}  // namespace
}  // namespace qv::platform::x11
