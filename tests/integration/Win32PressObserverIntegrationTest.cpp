// Which program receives a press, seen through the hook library, with real
// key presses: xdotool presses keys on the test's display, where the window
// of one holder program has the focus and another one holds Alt+Ctrl+T; where
// the machine runs programs of both bitnesses, holders of the other bitness too.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "platform/ProcessTable.h"
#include "platform/Win32HotkeyHolder.h"
#include "platform/win32/Win32PressObserver.h"
#include "platform/win32/WideString.h"
#include "platform/win32/hook/PressReport.h"

namespace qv::testing {
namespace {

using platform::EObservationUnavailable;
using platform::IPressObserver;
using platform::THotkey;
using platform::TObservedPress;
using platform::win32::TWin32HookPlan;

constexpr THotkey AltCtrlT{0x3, 0x54};
constexpr THotkey AltCtrlU{0x3, 0x55};
constexpr THotkey AltCtrlY{0x3, 0x59};
// The helper of this build's bitness, and the one it starts for the other bitness.
const std::wstring OwnHelper = sizeof(void*) == 8 ? platform::win32::HookHelper64 : platform::win32::HookHelper32;
const std::wstring OtherHelper = sizeof(void*) == 8 ? platform::win32::HookHelper32 : platform::win32::HookHelper64;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Starts a program without waiting for it: xdotool presses while the observer
// pumps its messages, which is where the reports arrive. (Wine starts a Unix
// program here, but cannot wait for it.)
void StartDetached(const std::vector<std::string>& argv) {
  std::wstring commandLine;
  for (const std::string& arg : argv) commandLine += L"\"" + std::wstring(arg.begin(), arg.end()) + L"\" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const std::string program = argv.front();
  ASSERT_TRUE(CreateProcessW(std::wstring(program.begin(), program.end()).c_str(), commandLine.data(), nullptr,
                             nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      << program << ": system error " << GetLastError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// Gives the focus to the window with the title, as a click would, and
// presses the keys there ("ctrl+alt+t") as the keyboard does (XTEST: window
// 0; after a search, xdotool would otherwise send made-up events to the window
// found).
void Press(const std::string& title, const std::string& keys) {
  StartDetached({QV_XDOTOOL, "search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "windowfocus", "--sync",
                 "sleep", "0.3", "key", "--window", "0", keys});
}

bool HelperRuns() {
  const std::vector<std::string> names = platform::NativeProcessTable().ProgramNames();
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return name == platform::win32::Narrow(OwnHelper) || name == platform::win32::Narrow(OtherHelper);
  });
}

// The helper of an observer that was killed ends once it sees its input end.
bool HelperEnds() {
  for (int i = 0; i < 100 && HelperRuns(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !HelperRuns();
}

class Win32PressObserverIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFocus.WaitUntilReady()) << FFocus.Output();
    ASSERT_TRUE(FHolder->WaitUntilReady()) << FHolder->Output();
  }

  static std::unique_ptr<IPressObserver> Observe(bool keepFromActing = true,
                                                 const TWin32HookPlan& plan = platform::win32::NativeHookPlan()) {
    platform::TObserveOptions options;
    options.KeepHolderFromActing = keepFromActing;
    return platform::win32::CreateWin32PressObserver(options, plan);
  }

  // Presses the keys in the window that has nothing, where presses go.
  void Press(const std::string& keys) { testing::Press(FFocus.WindowTitle(), keys); }

  std::optional<TObservedPress> PressAndObserve(IPressObserver& observer, const std::string& keys) {
    Press(keys);
    return observer.NextPress(std::chrono::seconds(20));
  }

  void ExpectHeldByHolder(const std::optional<TObservedPress>& press) { ExpectHeldBy(press, AltCtrlT, *FHolder); }

  static void ExpectHeldBy(const std::optional<TObservedPress>& press, const THotkey& hotkey,
                           const THotkeyHolder& holder) {
    ASSERT_TRUE(press.has_value()) << "no press seen";
    EXPECT_TRUE(press->Held);
    EXPECT_EQ(press->Hotkey, hotkey);
    EXPECT_EQ(press->Holder.Pid, holder.Pid());
    EXPECT_TRUE(EndsWith(press->Holder.Path, "\\win32_hotkey_holder.exe")) << press->Holder.Path;
    EXPECT_EQ(press->Holder.NamedBy, platform::nbReceived);
  }

  // A window of its own that holds nothing: key presses go there.
  THotkeyHolder FFocus{{}, true};
  std::optional<THotkeyHolder> FHolder{std::in_place, std::vector<THotkey>{AltCtrlT}};
};

TEST_F(Win32PressObserverIntegration, NamesTheHolderAndKeepsItFromActingUnlessLetThrough) {
  // The holder's output only grows: the case that must not reach it comes first.
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept from acting" : "let through");
    std::unique_ptr<IPressObserver> observer = Observe(keep);
    ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
    EXPECT_EQ(FHolder->Received(AltCtrlT, 1, keep ? 2000 : 10000), !keep) << FHolder->Output();
  }
}

TEST_F(Win32PressObserverIntegration, FreeCombinationGoesToTheFocusedWindow) {
  std::unique_ptr<IPressObserver> observer = Observe();
  const std::optional<TObservedPress> press = PressAndObserve(*observer, "ctrl+alt+y");
  ASSERT_TRUE(press.has_value()) << "no press seen";
  EXPECT_FALSE(press->Held);
  EXPECT_EQ(press->Hotkey, AltCtrlY);
  EXPECT_EQ(press->Holder, platform::TNamedHolder{}) << "a free press names no process";
}

TEST_F(Win32PressObserverIntegration, HolderThatEndsInTheMiddleFreesItsCombination) {
  std::unique_ptr<IPressObserver> observer = Observe();
  ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
  FHolder.reset();
  const std::optional<TObservedPress> press = PressAndObserve(*observer, "ctrl+alt+t");
  ASSERT_TRUE(press.has_value()) << "no press seen";
  EXPECT_FALSE(press->Held);
  EXPECT_EQ(press->Hotkey, AltCtrlT);
}

TEST_F(Win32PressObserverIntegration, NothingStaysHookedOnceTheObserverEnds) {
  std::unique_ptr<IPressObserver> observer = Observe();
  ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
  observer.reset();
  Press("ctrl+alt+t");
  EXPECT_TRUE(FHolder->Received(AltCtrlT, 1, 10000)) << FHolder->Output();
  EXPECT_FALSE(HelperRuns());
}

// The command line's own words, with the holder kept from acting and let
// through, and a process that dies while it observes: the system drops its
// hook, and the holder gets its presses again.
TEST_F(Win32PressObserverIntegration, CommandLineSaysWhetherTheHolderActsAndLeavesNothingHookedWhenKilled) {
  struct TCase {
    std::vector<std::string> Options;
    const char* Announced;
    bool HolderActs;
  };
  const TCase cases[] = {
      {{}, "; the program that holds a combination does not get the press.", false},
      {{"--let-through"}, "; the program that holds a combination still acts on the press.", true},
  };
  int received = 0;
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Announced);
    {
      std::vector<std::string> argv{CliExecutable(), "who", "--count", "5", "--timeout", "120"};
      argv.insert(argv.end(), test.Options.begin(), test.Options.end());
      TBackgroundProcess who(argv);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (who.Output().find(test.Announced) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_NE(who.Output().find(test.Announced), std::string::npos) << who.Output();
      Press("ctrl+alt+t");
      const std::string line = "Alt+Ctrl+T: held by win32_hotkey_holder.exe (pid " + std::to_string(FHolder->Pid()) +
                               ", " + ExecutableDir();
      ASSERT_TRUE(who.WaitForOutput([&](const std::string& out) { return out.find(line) != std::string::npos; }, 20000))
          << who.Output();
      EXPECT_NE(who.StandardOutput().find("win32_hotkey_holder.exe); seen receiving it"), std::string::npos)
          << who.Output();
      EXPECT_EQ(FHolder->Received(AltCtrlT, received + 1, test.HolderActs ? 10000 : 1500), test.HolderActs)
          << FHolder->Output();
      if (test.HolderActs) ++received;
      // Killed here, as the object goes.
    }
    // A killed probe never drops its reference to the global atom of its
    // hotkey id, which would outlive it in the session and be seen by the
    // probe's own tests.
    GlobalDeleteAtom(GlobalFindAtomW(L"gfHotKeyTestOnly"));
    // On 64-bit Windows the command line started the helper of the other bitness.
    EXPECT_TRUE(HelperEnds());
    Press("ctrl+alt+t");
    EXPECT_TRUE(FHolder->Received(AltCtrlT, ++received, 10000)) << FHolder->Output();
  }
}

TEST_F(Win32PressObserverIntegration, SecondIdentificationIsRefusedWithClearWords) {
  std::unique_ptr<IPressObserver> observer = Observe();
  const TProcessResult second = RunProcess({CliExecutable(), "who", "--timeout", "1"});
  EXPECT_EQ(second.ExitCode, 3) << second.Out << second.Err;
  EXPECT_EQ(second.Err, "quorvel-cli: another identification is running; close it first\n");
  // The first one still sees.
  ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
}

// Files missing from the program's folder: without the hook library nothing
// can be seen; without the helper, only the programs of the observer's own
// bitness are, and a notice says so.
TEST_F(Win32PressObserverIntegration, MissingHookFilesAreNamed) {
  const std::string library = platform::win32::Narrow(platform::win32::OwnHookLibrary);
  const std::string helper = platform::win32::Narrow(OtherHelper);
  struct TCase {
    const char* Name;
    bool WithLibrary;
    std::string Words;
  };
  TTempFolder folder;
  const TCase cases[] = {
      {"no hook library", false, "the hook library " + library + " is missing"},
      {"no helper", true,
       helper + " is missing beside the program (" + folder.Path().string() + "\\" + helper + "); presses that " +
           (sizeof(void*) == 8 ? "32-bit programs receive cannot be seen, those of 64-bit programs can"
                               : "64-bit programs receive cannot be seen, those of 32-bit programs can")},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    if (test.WithLibrary) std::filesystem::copy_file(ExecutableDir() + library, folder / library);
    TWin32HookPlan plan;
    plan.Folder = folder.Path().wstring() + L"\\";
    plan.Helper = OtherHelper;
    if (!test.WithLibrary) {
      try {
        Observe(true, plan);
        ADD_FAILURE() << "observing without the hook library";
      } catch (const EObservationUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find(test.Words), std::string::npos) << e.what();
      }
      continue;
    }
    std::unique_ptr<IPressObserver> observer = Observe(true, plan);
    EXPECT_EQ(observer->Notice(), test.Words);
    ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
  }
}

// The helper alone, as an observer of the other bitness runs it for the
// programs of the helper's: it hooks the threads that run when it starts and
// those that come later, reports their presses, and ends with the observation.
TEST_F(Win32PressObserverIntegration, HelperAloneSeesTheProgramsOfItsBitnessAndEndsWithTheObservation) {
  TWin32HookPlan plan = platform::win32::NativeHookPlan();
  plan.HookHere = false;
  plan.Helper = OwnHelper;
  std::unique_ptr<IPressObserver> observer = Observe(true, plan);
  EXPECT_EQ(observer->Notice(), "");
  EXPECT_TRUE(HelperRuns());
  THotkeyHolder later({AltCtrlU});
  ASSERT_TRUE(later.WaitUntilReady()) << later.Output();
  // The helper looks for new threads twice a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
  ExpectHeldBy(PressAndObserve(*observer, "ctrl+alt+u"), AltCtrlU, later);
  EXPECT_FALSE(FHolder->Received(AltCtrlT, 1, 2000)) << FHolder->Output();
  EXPECT_FALSE(later.Received(AltCtrlU, 1, 0)) << later.Output();
  observer.reset();
  EXPECT_FALSE(HelperRuns());
  Press("ctrl+alt+t");
  EXPECT_TRUE(FHolder->Received(AltCtrlT, 1, 10000)) << FHolder->Output();
}

// Holders and focused windows of both bitnesses at once, as the observer meets
// them on 64-bit Windows: its own global hook sees the programs of its
// bitness, the helper's hooks the others, and neither hides the other's. (Wine
// runs a global hook inside a program of the other bitness, where its library
// cannot load, and then no hook after it.)
TEST_F(Win32PressObserverIntegration, NamesHoldersAndSeesFocusedWindowsOfBothBitnesses) {
  THotkeyHolder other({AltCtrlU}, false, hbOther);
  if (!other.WaitUntilReady()) {
    if (other.NotStarted()) GTEST_SKIP() << "this machine cannot run programs of the other bitness";
    FAIL() << other.Output();
  }
  std::unique_ptr<IPressObserver> observer = Observe();
  EXPECT_EQ(observer->Notice(), "");
  ExpectHeldByHolder(PressAndObserve(*observer, "ctrl+alt+t"));
  ExpectHeldBy(PressAndObserve(*observer, "ctrl+alt+u"), AltCtrlU, other);
  // A free combination in a window of this bitness, then in one of the other
  // that opens meanwhile (without a window manager, Wine moves the focus
  // reliably only to the window opened last).
  std::optional<THotkeyHolder> otherFocus;
  for (const bool otherWindow : {false, true}) {
    SCOPED_TRACE(otherWindow ? "free, in a window of the other bitness" : "free, in a window of this bitness");
    std::string title = FFocus.WindowTitle();
    if (otherWindow) {
      otherFocus.emplace(std::vector<THotkey>{}, true, hbOther);
      ASSERT_TRUE(otherFocus->WaitUntilReady()) << otherFocus->Output();
      // The helper looks for new threads twice a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      title = otherFocus->WindowTitle();
    }
    testing::Press(title, "ctrl+alt+y");
    const std::optional<TObservedPress> press = observer->NextPress(std::chrono::seconds(20));
    ASSERT_TRUE(press.has_value()) << "no press seen";
    EXPECT_FALSE(press->Held);
    EXPECT_EQ(press->Hotkey, AltCtrlY);
    EXPECT_EQ(press->Holder, platform::TNamedHolder{});
  }
  // Neither holder acted on its press.
  EXPECT_FALSE(FHolder->Received(AltCtrlT, 1, 2000)) << FHolder->Output();
  EXPECT_FALSE(other.Received(AltCtrlU, 1, 0)) << other.Output();
}

}  // namespace
}  // namespace qv::testing
