// The Windows probe against another process that holds hotkeys.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Win32HotkeyHolder.h"
#include "platform/win32/Win32HotkeyProbe.h"

namespace qv::platform::win32 {
namespace {

using qv::testing::HolderArgument;
using qv::testing::THotkeyHolder;

TEST(Win32HotkeyProbe, ProbesUnderTheGlobalAtomOfItsNameAndDeletesIt) {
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
