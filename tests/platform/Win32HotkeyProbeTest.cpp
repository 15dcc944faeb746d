// The Windows probe against another process that holds hotkeys.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Win32HotkeyHolder.h"
#include "platform/win32/Win32HotkeyProbe.h"

namespace qv::platform::win32 {
namespace {

using qv::testing::HolderArgument;
using qv::testing::THotkeyHolder;

TEST(Win32HotkeyProbe, ProbesUnderTheGlobalAtomOfItsNameAndDeletesIt) {
  // A program that was ended from outside (the window's log-off test ends
  // Quorvel.exe) never dropped its reference; drop those first, so that the
  // count below is this test's own.
  for (int left = 0; left < 1000 && GlobalFindAtomW(L"gfHotKeyTestOnly") != 0; ++left) {
    GlobalDeleteAtom(GlobalFindAtomW(L"gfHotKeyTestOnly"));
  }
  ASSERT_EQ(GlobalFindAtomW(L"gfHotKeyTestOnly"), 0);
  {
    TWin32HotkeyProbe first;
    ASSERT_NE(first.HotKeyTestAtom(), 0);
    EXPECT_EQ(GlobalFindAtomW(L"gfHotKeyTestOnly"), first.HotKeyTestAtom());
    {
      TWin32HotkeyProbe second;
      EXPECT_EQ(second.HotKeyTestAtom(), first.HotKeyTestAtom());
    }
    // Each probe drops only its own reference.
    EXPECT_EQ(GlobalFindAtomW(L"gfHotKeyTestOnly"), first.HotKeyTestAtom());
  }
  EXPECT_EQ(GlobalFindAtomW(L"gfHotKeyTestOnly"), 0);
}

TEST(Win32HotkeyProbe, WindowIsHiddenAndTopLevel) {
  TWin32HotkeyProbe probe;
  ASSERT_NE(probe.Window(), nullptr);
  EXPECT_FALSE(IsWindowVisible(probe.Window()));
  EXPECT_EQ(GetAncestor(probe.Window(), GA_PARENT), GetDesktopWindow());
}

// The outcome of one call on another thread: "raised" with the message, or the answer.
template <typename Call>
std::string OnAnotherThread(Call&& call) {
  std::string outcome;
  std::thread other([&] {
    try {
      outcome = call() ? "held" : "free";
    } catch (const std::logic_error& e) {
      outcome = std::string("raised: ") + e.what();
    } catch (...) {
      outcome = "raised something else";
    }
  });
  other.join();
  return outcome;
}

// Another thread's calls would fail every registration and read as "all held".
TEST(Win32HotkeyProbe, BelongsToTheThreadThatCreatedIt) {
  TWin32HotkeyProbe probe;
  const THotkey free = {0x7, 0x7E};  // Alt+Ctrl+Shift+F15
  ASSERT_FALSE(probe.IsHeld(free)) << "something else on this desktop holds it";

  const std::string single = OnAnotherThread([&] { return probe.IsHeld(free); });
  EXPECT_EQ(single.rfind("raised: ", 0), 0u) << single;
  EXPECT_NE(single.find("thread"), std::string::npos) << single;
  const THotkey batch[] = {free, {0x7, 0x7F}};
  const std::string many = OnAnotherThread([&] { return probe.AreHeld(batch).at(0); });
  EXPECT_EQ(many.rfind("raised: ", 0), 0u) << many;

  // The owner still gets true answers afterwards.
  EXPECT_FALSE(probe.IsHeld(free));
  EXPECT_EQ(probe.AreHeld(batch), (std::vector<bool>{false, false}));

  // A probe made on another thread answers there, and raises here.
  std::unique_ptr<TWin32HotkeyProbe> foreign;
  std::string there;
  std::thread maker([&] {
    foreign = std::make_unique<TWin32HotkeyProbe>();
    there = foreign->IsHeld(free) ? "held" : "free";
  });
  maker.join();
  EXPECT_EQ(there, "free");
  EXPECT_THROW(foreign->IsHeld(free), std::logic_error);
}

struct TProbeCase {
  THotkey Hotkey;
  bool Held;
};

// Held ones with free neighbours: one modifier more or less, the next key, the
// same key under another chord. Modifier flags 0 are a chord of their own.
const std::vector<TProbeCase> kCases = {
    {{0x3, 0x54}, true},   // Alt+Ctrl+T
    {{0x2, 0x54}, false},  // Ctrl+T
    {{0x7, 0x54}, false},  // Alt+Ctrl+Shift+T
    {{0x3, 0x55}, false},  // Alt+Ctrl+U
    {{0x0, 0x7C}, true},   // F13
    {{0x4, 0x7C}, false},  // Shift+F13
    {{0x0, 0x7D}, false},  // F14
    {{0x8, 0x7B}, true},   // Win+F12
    {{0x8, 0x7A}, false},  // Win+F11
    {{0x4, 0x65}, true},   // Shift+Num 5
    {{0x0, 0x65}, false},  // Num 5
    {{0xF, 0x5A}, true},   // Alt+Ctrl+Shift+Win+Z
    {{0xE, 0x5A}, false},  // Ctrl+Shift+Win+Z
    {{0x2, 0xBA}, true},   // Ctrl+; (US layout)
    {{0x2, 0xBB}, false},  // Ctrl+=
};

std::vector<THotkey> Hotkeys(bool held) {
  std::vector<THotkey> hotkeys;
  for (const TProbeCase& c : kCases) {
    if (c.Held == held) hotkeys.push_back(c.Hotkey);
  }
  return hotkeys;
}

void ExpectAnswers(TWin32HotkeyProbe& probe, bool holderRunning) {
  for (const TProbeCase& c : kCases) {
    EXPECT_EQ(probe.IsHeld(c.Hotkey), c.Held && holderRunning) << HolderArgument(c.Hotkey);
  }
}

TEST(Win32HotkeyProbe, FindsExactlyTheCombinationsAnotherProcessHolds) {
  TWin32HotkeyProbe probe;
  ExpectAnswers(probe, false);
  ASSERT_FALSE(HasFailure()) << "something else on this desktop holds one of the combinations";

  {
    THotkeyHolder holder(Hotkeys(true));
    ASSERT_TRUE(holder.WaitUntilReady()) << holder.Output();

    // Twice: a free combination that the first round claimed is free again.
    ExpectAnswers(probe, true);
    ExpectAnswers(probe, true);

    std::vector<THotkey> all;
    std::vector<bool> expected;
    for (const TProbeCase& c : kCases) {
      all.push_back(c.Hotkey);
      expected.push_back(c.Held);
    }
    EXPECT_EQ(probe.AreHeld(all), expected);

    // Whatever was reported free, the probe gave back: another program gets it.
    THotkeyHolder other(Hotkeys(false));
    EXPECT_TRUE(other.WaitUntilReady()) << other.Output();
  }

  // Once the holder is gone its combinations are free: answers are never remembered.
  ExpectAnswers(probe, false);
}

}  // namespace
}  // namespace qv::platform::win32
