// quorvel-cli watch with the real probe while another program registers
// hotkeys and lets them go.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/Process.h"
#include "integration/WatchOutput.h"
#include "platform/Win32HotkeyHolder.h"

namespace qv::testing {
namespace {

using ::testing::UnorderedElementsAre;

TEST(Win32WatchIntegration, TellsEachCombinationHeldThenFreedOnce) {
  // The default interval, one second. Each round claims every free combination
  // for a moment, and a holder registering that one in that moment is refused;
  // under Wine a round takes a good part of a second, and the closer the rounds
  // follow each other, the likelier that gets.
  TBackgroundProcess watch({CliExecutable(), "watch", "--chords", "all", "--groups", "all"});
  ASSERT_TRUE(WaitForWatchLines(watch, 1)) << watch.Output();
  {
    // Combinations that no shortcut file or shell declares: no owner is named.
    THotkeyHolder holder({{0x3, 0x54}, {0x4, 0x65}, {0x6, 0x76}});
    ASSERT_TRUE(holder.WaitUntilReady()) << holder.Output();
    ASSERT_TRUE(WaitForWatchLines(watch, 4)) << watch.Output();
  }
  ASSERT_TRUE(WaitForWatchLines(watch, 7)) << watch.Output();
  // Two rounds more, in which nothing may be told again.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  ASSERT_TRUE(watch.Interrupt());
  EXPECT_EQ(watch.WaitForExit(), 0) << watch.Output();

  const std::vector<std::string> messages = WatchMessages(watch.StandardOutput());
  ASSERT_EQ(messages.size(), 7u) << watch.Output();
  EXPECT_EQ(messages[0], "watching 2000 combinations every 1 s: 0 held");
  EXPECT_THAT(std::vector<std::string>(messages.begin() + 1, messages.begin() + 4),
              UnorderedElementsAre("Alt+Ctrl+T: held by another program; not declared by a known program",
                                   "Shift+Num 5: held by another program; not declared by a known program",
                                   "Ctrl+Shift+F7: held by another program; not declared by a known program"));
  EXPECT_THAT(std::vector<std::string>(messages.begin() + 4, messages.end()),
              UnorderedElementsAre("Alt+Ctrl+T: free", "Shift+Num 5: free", "Ctrl+Shift+F7: free"));
  EXPECT_EQ(watch.Output(), watch.StandardOutput()) << "nothing on standard error";
}

}  // namespace
}  // namespace qv::testing
