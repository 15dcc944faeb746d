// quorvel-cli watch on a private X display, probing for real, while another
// program takes hotkeys and lets them go.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "common/X11HotkeyHolder.h"
#include "integration/WatchOutput.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class X11WatchIntegration : public testing::TPrivateXServerTest {
 protected:
  std::unique_ptr<testing::TBackgroundProcess> StartWatch(const std::vector<std::string>& options) {
    std::vector<std::string> args{
        testing::BuildExecutable("quorvel-cli"), "watch", "--chords", "all", "--groups", "all"};
    args.insert(args.end(), options.begin(), options.end());
    // An empty home and no desktop session: no program's declarations, so no
    // owner is named.
    return std::make_unique<testing::TBackgroundProcess>(args, testing::IsolatedSession(Display(), FHome.Text("")));
  }

 private:
  testing::TTempFolder FHome;
};

TEST_F(X11WatchIntegration, TellsEachCombinationHeldThenFreedOnce) {
  // The default interval, one second.
  const std::unique_ptr<testing::TBackgroundProcess> watch = StartWatch({});
  ASSERT_TRUE(testing::WaitForWatchLines(*watch, 1)) << watch->Output();
  std::string holderText;
  {
    const testing::THotkeyHolder holder({"ctrl+alt:t", "win:F12", "shift:KP_5"});
    ASSERT_TRUE(holder.Ready()) << holder.Output();
    // Seen taking them, so named exactly.
    holderText = "held by x11_hotkey_holder (pid " + std::to_string(holder.Pid()) + ", " +
                 testing::BuildExecutable("x11_hotkey_holder") + "); seen taking it";
    ASSERT_TRUE(testing::WaitForWatchLines(*watch, 4)) << watch->Output();
  }
  ASSERT_TRUE(testing::WaitForWatchLines(*watch, 7)) << watch->Output();
  // Two rounds more, in which nothing may be told again.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  ASSERT_TRUE(watch->Interrupt());
  EXPECT_EQ(watch->WaitForExit(), 0) << watch->Output();

  const std::vector<std::string> messages = testing::WatchMessages(watch->StandardOutput());
  ASSERT_EQ(messages.size(), 7u) << watch->Output();
  EXPECT_EQ(messages[0], "watching 2000 combinations every 1 s: 0 held");
  EXPECT_THAT(std::vector<std::string>(messages.begin() + 1, messages.begin() + 4),
              UnorderedElementsAre("Alt+Ctrl+T: " + holderText, "Win+F12: " + holderText,
                                   "Shift+Num 5: " + holderText));
  EXPECT_THAT(std::vector<std::string>(messages.begin() + 4, messages.end()),
              UnorderedElementsAre("Alt+Ctrl+T: free", "Win+F12: free", "Shift+Num 5: free"));
  // On standard error only what it says before it starts.
  const std::string standardError = watch->Output().substr(watch->StandardOutput().size());
  EXPECT_EQ(standardError.rfind("quorvel-cli: note: while it runs, watch also sees which program takes", 0), 0u)
      << standardError;
  EXPECT_EQ(std::count(standardError.begin(), standardError.end(), '\n'), 1) << standardError;
}

// Rounds one after the other: the interrupt lands in the middle of one, which
// is finished (every grab given back) before the watch ends, as it would be
// between two.
TEST_F(X11WatchIntegration, CtrlCInTheMiddleOfARoundEndsItCleanly) {
  const testing::THotkeyHolder holder({"ctrl+alt:t"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const std::unique_ptr<testing::TBackgroundProcess> watch = StartWatch({"--interval", "0.001"});
  ASSERT_TRUE(testing::WaitForWatchLines(*watch, 1)) << watch->Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(watch->Interrupt());
  EXPECT_EQ(watch->WaitForExit(), 0) << watch->Output();
  EXPECT_THAT(testing::WatchMessages(watch->StandardOutput()),
              ElementsAre("watching 2000 combinations every 0.001 s: 1 held"));
}

}  // namespace
}  // namespace qv
