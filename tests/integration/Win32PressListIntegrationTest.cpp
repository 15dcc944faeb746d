// quorvel-cli who --list on Windows: Quorvel presses every held combination
// itself and names the holder from the hook's report, with holders of both
// bitnesses, a holder out of the hook's reach, and the user stopping it.
// Every holder is kept from acting, and no key is left down afterwards.

#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/Process.h"
#include "platform/Win32HotkeyHolder.h"

namespace qv::testing {
namespace {

using platform::THotkey;

constexpr THotkey AltCtrlT{0x3, 0x54};
constexpr THotkey AltCtrlU{0x3, 0x55};
constexpr THotkey WinL{0x8, 0x4C};

// The keys of every press, read from the system once the command is done.
void ExpectNoKeyDown() {
  for (const int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, 0xE8, 0x54, 0x55, 0x4C, 0x41, 0x42, 0x43}) {
    EXPECT_FALSE(GetAsyncKeyState(key) & 0x8000) << "key 0x" << std::hex << key << " is still down";
  }
}

// Starts a program without waiting for it (Wine starts a Unix program such as
// xdotool, but cannot wait for it).
void StartDetached(const std::vector<std::string>& argv) {
  std::wstring commandLine;
  for (const std::string& arg : argv) commandLine += L"\"" + std::wstring(arg.begin(), arg.end()) + L"\" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const std::string program = argv.front();
  ASSERT_TRUE(CreateProcessW(std::wstring(program.begin(), program.end()).c_str(), commandLine.data(), nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, &startup, &info))
      << program << ": system error " << GetLastError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

const nlohmann::json* EntryOf(const nlohmann::json& list, const std::string& combination) {
  for (const nlohmann::json& entry : list) {
    if (entry["combination"] == combination) return &entry;
  }
  return nullptr;
}

TEST(Win32PressListIntegration, NamesHoldersOfBothBitnessesByPressingAndNoneOfThemActs) {
  THotkeyHolder own({AltCtrlT, WinL});
  THotkeyHolder other({AltCtrlU}, false, hbOther);
  ASSERT_TRUE(own.WaitUntilReady()) << own.Output();
  const bool otherRuns = !other.NotStarted();
  if (otherRuns) ASSERT_TRUE(other.WaitUntilReady()) << other.Output();

  const TProcessResult result = RunProcess(
      {CliExecutable(), "who", "--list", "--chords", "Alt+Ctrl,Win", "--groups", "alpha", "--yes", "--format", "json"});
  ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_NE(result.Err.find("will now press " + std::string(otherRuns ? "2 held combinations" : "1 held combination")),
            std::string::npos)
      << result.Err;
  EXPECT_NE(result.Err.find("Not pressed, since the system itself acts on them: Win+L"), std::string::npos)
      << result.Err;
  const nlohmann::json list = nlohmann::json::parse(result.Out);

  const nlohmann::json* t = EntryOf(list, "Alt+Ctrl+T");
  ASSERT_NE(t, nullptr) << result.Out;
  EXPECT_EQ((*t)["pid"], own.Pid()) << result.Out;
  EXPECT_EQ((*t)["program"], "win32_hotkey_holder.exe");
  EXPECT_EQ((*t)["how"], "pressed");
  if (otherRuns) {
    const nlohmann::json* u = EntryOf(list, "Alt+Ctrl+U");
    ASSERT_NE(u, nullptr) << result.Out;
    EXPECT_EQ((*u)["pid"], other.Pid()) << result.Out;
    EXPECT_EQ((*u)["how"], "pressed");
  }
  const nlohmann::json* l = EntryOf(list, "Win+L");
  ASSERT_NE(l, nullptr) << result.Out;
  EXPECT_TRUE((*l)["pid"].is_null()) << "never pressed, so never named: " << result.Out;

  // Nobody got a WM_HOTKEY: none of them acted.
  EXPECT_FALSE(own.Received(AltCtrlT, 1, 1500)) << own.Output();
  EXPECT_FALSE(own.Received(WinL, 1, 100)) << own.Output();
  if (otherRuns) EXPECT_FALSE(other.Received(AltCtrlU, 1, 100)) << other.Output();
  ExpectNoKeyDown();
}

TEST(Win32PressListIntegration, AHolderTheHookCannotSeeIsSaidToBeOutOfReach) {
  THotkeyHolder stalled({AltCtrlT}, false, hbOwn, true);
  ASSERT_TRUE(stalled.WaitUntilReady()) << stalled.Output();
  const TProcessResult result =
      RunProcess({CliExecutable(), "who", "--list", "--chords", "Alt+Ctrl", "--groups", "alpha", "--yes"});
  ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_NE(result.Out.find("Alt+Ctrl+T: held by a program Quorvel cannot observe (one with higher rights, or the "
                            "system)"),
            std::string::npos)
      << result.Out << result.Err;
  ExpectNoKeyDown();
}

// A run that takes long: each press of a stalled holder waits for a report in
// vain. It is stopped, by the user's key or by Ctrl+C, long before its end.
TEST(Win32PressListIntegration, StopsAtOnceOnTheUsersKeyOrCtrlCAndLeavesNoKeyDown) {
  std::vector<THotkey> many;
  for (std::uint32_t key = 'A'; key <= 'Z'; ++key) many.push_back({0x3, key});
  THotkeyHolder stalled(many, false, hbOwn, true);
  ASSERT_TRUE(stalled.WaitUntilReady()) << stalled.Output();
  for (const bool ctrlC : {false, true}) {
    SCOPED_TRACE(ctrlC ? "Ctrl+C" : "a key of the user");
    const auto start = std::chrono::steady_clock::now();
    TBackgroundProcess who({CliExecutable(), "who", "--list", "--chords", "Alt+Ctrl", "--groups", "alpha", "--yes"});
    // Its announcement is on standard error; a few presses go by meanwhile.
    for (int i = 0; i < 100 && who.Output().find("will now press") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(who.Output().find("will now press 26 held combinations"), std::string::npos) << who.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(who.Output().find("stopped"), std::string::npos) << who.Output();
    if (ctrlC) {
      ASSERT_TRUE(who.Interrupt());
    } else {
      // A real key from the display, not an injected one: Shift, in the
      // window that Quorvel shows while it presses.
      StartDetached({QV_XDOTOOL, "search", "--sync", "--onlyvisible", "--name",
                     "^Quorvel is pressing held combinations$", "windowfocus", "--sync", "key", "--window", "0",
                     "shift"});
    }
    EXPECT_EQ(who.WaitForExit(), 0) << who.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << who.Output();
    EXPECT_NE(who.Output().find(ctrlC ? "stopped as asked" : "stopped at once: a key was pressed or the mouse moved"),
              std::string::npos)
        << who.Output();
    ExpectNoKeyDown();
  }
}

// who (watching the user's presses) with a program that holds Alt+Ctrl+K
// through a low-level keyboard hook and swallows it: no window and no holder's
// queue gets the press, which says that a hook took it. A free combination
// pressed after it still goes to the focused window.
TEST(Win32PressListIntegration, APressThatALowLevelHookTakesIsSaidToBeHookHeld) {
  THotkeyHolder focus({}, true);
  ASSERT_TRUE(focus.WaitUntilReady()) << focus.Output();
  constexpr THotkey AltCtrlK{0x3, 0x4B};
  THotkeyHolder hooked({AltCtrlK}, false, hbOwn, false, true);
  ASSERT_TRUE(hooked.WaitUntilReady()) << hooked.Output();
  TBackgroundProcess who({CliExecutable(), "who", "--count", "2", "--timeout", "60", "--format", "json"});
  for (int i = 0; i < 300 && who.Output().find("press the combinations") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(who.Output().find("press the combinations"), std::string::npos) << who.Output();
  StartDetached({QV_XDOTOOL,    "search",     "--sync", "--onlyvisible", "--name", "^" + focus.WindowTitle() + "$",
                 "windowfocus", "--sync",     "sleep",  "0.3",           "key",    "--window",
                 "0",           "ctrl+alt+k", "sleep",  "1.5",           "key",    "--window",
                 "0",           "ctrl+alt+y"});
  ASSERT_EQ(who.WaitForExit(60000), 0) << who.Output();
  EXPECT_NE(hooked.Output().find("hooked 0x3:0x4B"), std::string::npos) << "the hook got it: " << hooked.Output();
  const nlohmann::json list = nlohmann::json::parse(who.StandardOutput());
  ASSERT_EQ(list.size(), 2u) << who.Output();
  EXPECT_EQ(list[0]["combination"], "Alt+Ctrl+K");
  EXPECT_EQ(list[0]["how"], "hook");
  EXPECT_EQ(list[0]["held"], true);
  EXPECT_TRUE(list[0]["pid"].is_null());
  EXPECT_EQ(list[1]["combination"], "Alt+Ctrl+Y");
  EXPECT_EQ(list[1]["held"], false);
}

}  // namespace
}  // namespace qv::testing
