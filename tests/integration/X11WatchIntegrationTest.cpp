// quorvel-cli watch on a private X display, probing for real, while another
// program takes hotkeys and lets them go; and what it sees of who takes them,
// core or XInput 2 grabs, asked directly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "common/X11HotkeyHolder.h"
#include "integration/WatchOutput.h"
#include "platform/SystemProbes.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using platform::THotkey;
using testing::FlagAlt;
using testing::FlagCtrl;
using testing::FlagShift;
using testing::FlagWin;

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

// GNOME's window manager takes its bindings as XInput 2 grabs for all master
// devices: the watch sees that too, and names the program.
TEST_F(X11WatchIntegration, NamesAProgramSeenTakingXInput2Grabs) {
  const std::unique_ptr<testing::TBackgroundProcess> watch = StartWatch({"--interval", "0.25"});
  ASSERT_TRUE(testing::WaitForWatchLines(*watch, 1)) << watch->Output();
  const testing::THotkeyHolder holder({"--xi2", "masters", "ctrl+alt+locks:t", "win+locks:F12"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  ASSERT_TRUE(testing::WaitForWatchLines(*watch, 3)) << watch->Output();
  ASSERT_TRUE(watch->Interrupt());
  EXPECT_EQ(watch->WaitForExit(), 0) << watch->Output();
  const std::string holderText = "held by x11_hotkey_holder (pid " + std::to_string(holder.Pid()) + ", " +
                                 testing::BuildExecutable("x11_hotkey_holder") + "); seen taking it";
  const std::vector<std::string> messages = testing::WatchMessages(watch->StandardOutput());
  ASSERT_EQ(messages.size(), 3u) << watch->Output();
  EXPECT_THAT(std::vector<std::string>(messages.begin() + 1, messages.end()),
              UnorderedElementsAre("Alt+Ctrl+T: " + holderText, "Win+F12: " + holderText));
}

// The recorder of grabs behind the watch, asked directly, against every way
// of taking a combination: core grabs, or XInput 2 grabs for all devices, all
// master devices, the core keyboard or one slave keyboard.
class X11GrabRecorder : public testing::TPrivateXServerTest,
                        public ::testing::WithParamInterface<std::vector<std::string>> {};

INSTANTIATE_TEST_SUITE_P(GrabKinds, X11GrabRecorder,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--xi2", "all"},
                                           std::vector<std::string>{"--xi2", "masters"},
                                           std::vector<std::string>{"--xi2", "keyboard"},
                                           std::vector<std::string>{"--xi2", "slave"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& kind) {
                           return kind.param.empty() ? std::string("Core") : "XInput2_" + kind.param[1];
                         });

TEST_P(X11GrabRecorder, NamesTheProgramThatTookACombinationAndNotTheProbe) {
  const platform::TSystemProbes probes = platform::CreateNativeProbes();
  const std::unique_ptr<platform::IGrabRecorder> recorder = probes.Watch->RecordGrabs();
  const THotkey ctrlShiftF8{FlagCtrl | FlagShift, 0x77};
  const THotkey altF11{FlagAlt, 0x7A};
  const THotkey ctrlF8{FlagCtrl, 0x77};
  // The probe's own grabs, core and XInput 2, are never anybody's taking.
  const std::vector<THotkey> tried = {ctrlShiftF8, altF11, ctrlF8, {FlagWin, 0x7A}};
  EXPECT_EQ(probes.Probe->AreHeld(tried), std::vector<bool>(tried.size(), false));
  for (const THotkey& hotkey : tried) EXPECT_THAT(recorder->TakersOf(hotkey), IsEmpty());

  std::vector<std::string> args = GetParam();
  // Under every modifier state: AnyModifier, XIAnyModifier.
  for (const char* combination : {"ctrl+shift+locks:F8", "any:F11"}) args.emplace_back(combination);
  const testing::THotkeyHolder holder(args);
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  EXPECT_EQ(probes.Probe->AreHeld(tried), (std::vector<bool>{true, true, false, true}));
  for (const THotkey& hotkey : {ctrlShiftF8, altF11, THotkey{FlagWin, 0x7A}}) {
    const std::vector<platform::TNamedHolder> takers = recorder->TakersOf(hotkey);
    ASSERT_EQ(takers.size(), 1u) << hotkey.Modifiers << "+" << hotkey.KeyCode;
    EXPECT_EQ(takers[0].Pid, holder.Pid());
    EXPECT_EQ(takers[0].Path, testing::BuildExecutable("x11_hotkey_holder"));
    EXPECT_EQ(takers[0].NamedBy, platform::nbTaken);
  }
  EXPECT_THAT(recorder->TakersOf(ctrlF8), IsEmpty());
}

// A program that gives an XInput 2 grab back is not named for it any more:
// a release of its device, under every modifier state or of the one set.
TEST_F(X11GrabRecorder, AProgramThatGivesAnXInput2GrabBackIsNamedNoMore) {
  const platform::TSystemProbes probes = platform::CreateNativeProbes();
  const std::unique_ptr<platform::IGrabRecorder> recorder = probes.Watch->RecordGrabs();
  xcb_connection_t* connection = testing::ConnectWhenReady();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::free(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr));
  // F8 is key code 74 on Xvfb's keyboard, F9 75; Ctrl is 0x4.
  const std::uint8_t bits[4] = {1u << XCB_INPUT_KEY_PRESS, 0, 0, 0};
  std::uint32_t events = 0;
  std::memcpy(&events, bits, sizeof events);
  const auto grab = [&](xcb_keycode_t key, std::uint16_t device, std::uint32_t modifiers) {
    std::free(xcb_input_xi_passive_grab_device_reply(
        connection,
        xcb_input_xi_passive_grab_device(connection, XCB_CURRENT_TIME, root, XCB_NONE, key, device, 1, 1,
                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_OWNER_NO_OWNER, &events,
                                         &modifiers),
        nullptr));
  };
  const auto release = [&](xcb_keycode_t key, std::uint16_t device, std::uint32_t modifiers) {
    xcb_input_xi_passive_ungrab_device(connection, root, key, device, 1, XCB_INPUT_GRAB_TYPE_KEYCODE, &modifiers);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  };
  // The server records a request as it carries it out, and the recording
  // reaches the recorder a moment after the answer reaches the client.
  const auto takers = [&recorder](const THotkey& hotkey, std::size_t count) {
    std::vector<platform::TNamedHolder> named = recorder->TakersOf(hotkey);
    for (int attempt = 0; named.size() != count && attempt < 100; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      named = recorder->TakersOf(hotkey);
    }
    return named;
  };
  grab(74, XCB_INPUT_DEVICE_ALL_MASTER, 0x4);
  grab(75, XCB_INPUT_DEVICE_ALL, 0x4);
  const THotkey ctrlF8{FlagCtrl, 0x77};
  const THotkey ctrlF9{FlagCtrl, 0x78};
  const std::vector<platform::TNamedHolder> named = takers(ctrlF8, 1);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].Pid, static_cast<long>(getpid()));
  EXPECT_EQ(takers(ctrlF9, 1).size(), 1u);
  // A release on another device leaves the grab.
  release(74, XCB_INPUT_DEVICE_ALL, XCB_INPUT_MODIFIER_MASK_ANY);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recorder->TakersOf(ctrlF8).size(), 1u);
  release(74, XCB_INPUT_DEVICE_ALL_MASTER, XCB_INPUT_MODIFIER_MASK_ANY);
  release(75, XCB_INPUT_DEVICE_ALL, 0x4);
  EXPECT_THAT(takers(ctrlF8, 0), IsEmpty());
  EXPECT_THAT(takers(ctrlF9, 0), IsEmpty());
  xcb_disconnect(connection);
}

}  // namespace
}  // namespace qv
