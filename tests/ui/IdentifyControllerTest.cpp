// The identification dialog's behaviour, driven through a window without a toolkit.

#include "ui/IdentifyController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeInput.h"
#include "fakes/FakeMainView.h"
#include "model/clsKey.h"

namespace qv::ui {
namespace {

using qv::fakes::TFakeMainView;
using qv::fakes::TFakeProbe;

class IdentifyControllerTest : public ::testing::Test {
 protected:
  // Builds a press that was held, with a holder that has only a pid, a path and nbReceived; the
  // dialog turns the path's last part into the program column, so "/usr/bin/xbindkeys" shows as
  // "xbindkeys".
  static platform::TObservedPress Received(platform::THotkey hotkey, long pid, std::string path) {
    return {hotkey, true, {pid, "", std::move(path), platform::nbReceived, ""}};
  }
  // A press that nobody held, with an empty holder, so its row names no program.
  static platform::TObservedPress Free(platform::THotkey hotkey) { return {hotkey, false, {}}; }

  TFakeMainView View;
  TFakeProbe Probe;
  std::vector<platform::TObservedPress> Seen;
  int Changes = 0;
  // Declared after View, Probe, Seen and Changes so that they exist before the controller is
  // built; the first callback records each press passed on, the second counts each start or end of
  // the watch.
  TIdentifyController Controller{View,
                                 {[this](const platform::TObservedPress& press) { Seen.push_back(press); },
                                  [this] { ++Changes; }}};
};

TEST_F(IdentifyControllerTest, EachPressBecomesARowAndIsPassedOnUntilTheDialogCloses) {
  Controller.Open(Probe, "Identify by Pressing");
  ASSERT_TRUE(View.IdentifyOpen);
  EXPECT_TRUE(Controller.Active());
  EXPECT_EQ(Changes, 1) << "the window hears that the watch started";
  const TIdentifyDialogRequest& request = View.IdentifyRequests.back();
  EXPECT_EQ(request.Title, "Identify by Pressing");
  EXPECT_FALSE(request.OffersKeepFromActing) << "this system cannot keep the holder from acting";
  // Said before the first press: what is watched, for how long, what is kept, whether the holder acts.
  for (const char* words : {"Press the combinations to identify.", "sees which program receives each key press",
                            "while this window is open", "keeps only each combination and the program",
                            "closing this window ends the watch", "still acts on the press"}) {
    EXPECT_NE(request.Explanation.find(words), std::string::npos) << words << " in: " << request.Explanation;
  }
  EXPECT_EQ(View.IdentifyStatus, "Waiting for a press...");

  // A tick with no queued presses must add no row.
  Controller.Tick();
  EXPECT_TRUE(View.IdentifyRows.empty()) << "no press yet";
  Probe.Presses = {Free(HotkeyOf(mcAltCtrl, 'Y')), Received(HotkeyOf(mcAltCtrl, 'T'), 4711, "/usr/bin/xbindkeys")};
  // One tick turns every queued press into a row, in queue order.
  Controller.Tick();
  ASSERT_EQ(View.IdentifyRows.size(), 2u);
  EXPECT_EQ(View.IdentifyRows[0], (TIdentifyRow{"Alt+Ctrl+Y", "", "", "", "not held (delivered to the focused window)"}));
  EXPECT_EQ(View.IdentifyRows[1], (TIdentifyRow{"Alt+Ctrl+T", "xbindkeys", "4711", "/usr/bin/xbindkeys", "seen receiving it"}));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_FALSE(Seen[0].Held);
  EXPECT_EQ(Seen[1].Holder.Pid, 4711);

  // Closing the dialog ends the watch; nothing observes any more.
  Controller.Closed();
  // Closing must drop the probe's observer count to zero, not just hide rows.
  EXPECT_EQ(Probe.LiveObservers, 0);
  EXPECT_FALSE(Controller.Active());
  EXPECT_EQ(Changes, 2);
  // Presses queued after closing must not reach the rows or the callback: both counts stay at 2.
  Probe.Presses = {Received(HotkeyOf(mcAltCtrl, 'T'), 4711, "/usr/bin/xbindkeys")};
  Controller.Tick();
  EXPECT_EQ(View.IdentifyRows.size(), 2u);
  EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(IdentifyControllerTest, APressTakenByALowLevelHookSaysSoAndNamesNoProgram) {
  Controller.Open(Probe, "Identify by Pressing");
  // Held but with an empty holder; the hook flag alone decides the row's wording.
  platform::TObservedPress hooked{HotkeyOf(mcAltCtrl, 'K'), true, {}};
  hooked.TakenByHook = true;
  Probe.Presses = {hooked};
  Controller.Tick();
  ASSERT_EQ(View.IdentifyRows.size(), 1u);
  EXPECT_EQ(View.IdentifyRows[0], (TIdentifyRow{"Alt+Ctrl+K", "", "", "",
                                                "taken before any window received it: a low-level keyboard hook "
                                                "holds it"}));
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_TRUE(Seen[0].TakenByHook);
}

TEST_F(IdentifyControllerTest, OneWatchAtATimeAndItsSettingsAndFailuresAreSaid) {
  Probe.KeepsHoldersFromActing = true;
  Probe.ObserverNotice = "only 32-bit programs can be watched";
  Probe.ObserverCannotSee = "elevated programs cannot be seen";
  Controller.Open(Probe, "Identify by Pressing");
  ASSERT_TRUE(View.IdentifyOpen);
  ASSERT_EQ(Probe.ObserveRequests.size(), 1u);
  // When the probe can keep holders from acting, the first watch asks for it.
  EXPECT_TRUE(Probe.ObserveRequests[0].KeepHolderFromActing) << "keeping the holder from acting is the default";
  EXPECT_TRUE(View.IdentifyRequests.back().OffersKeepFromActing);
  EXPECT_TRUE(View.IdentifyRequests.back().KeepFromActing);
  const std::string& explanation = View.IdentifyRequests.back().Explanation;
  // With the check box offered, the explanation leaves out the "still acts" sentence.
  EXPECT_EQ(explanation.find("still acts"), std::string::npos) << "the check box says it: " << explanation;
  // ObserverCannotSee is appended as its own sentence: "elevated programs cannot be seen" becomes
  // " Elevated programs cannot be seen.".
  EXPECT_TRUE(explanation.ends_with(" Elevated programs cannot be seen.")) << explanation;
  // The probe's notice takes the place of the usual "Waiting for a press..." status.
  EXPECT_EQ(View.IdentifyStatus, "only 32-bit programs can be watched");

  // A second start brings the open dialog forward; the watch is not doubled.
  Controller.Open(Probe, "Identify by Pressing");
  // The dialog is requested again, but the probe gets no second observe request.
  EXPECT_EQ(View.IdentifyRequests.size(), 2u);
  EXPECT_EQ(Probe.ObserveRequests.size(), 1u);
  EXPECT_EQ(Probe.LiveObservers, 1);

  // The check box starts the watch again with the other setting, and the next opening keeps it.
  Controller.KeepFromActingChanged(false);
  // Changing the box asks for a new watch while the live count stays at 1, so the old watch does
  // not outlive the new one.
  ASSERT_EQ(Probe.ObserveRequests.size(), 2u);
  EXPECT_FALSE(Probe.ObserveRequests[1].KeepHolderFromActing);
  EXPECT_EQ(Probe.LiveObservers, 1);

  // The system stops answering in the middle: said in the dialog, the watch ends.
  Probe.FailNextPress = "the X display went away";
  Controller.Tick();
  // A failing tick puts "The watch ended: " before the probe's reason and stops observing.
  EXPECT_EQ(View.IdentifyStatus, "The watch ended: the X display went away");
  EXPECT_EQ(Probe.LiveObservers, 0);
  EXPECT_FALSE(Controller.Active());
  // The dialog is still shown after a failure, so its close is reported as usual; the failure is
  // then cleared so the next opening can start a watch.
  Controller.Closed();
  Probe.FailNextPress.clear();

  Controller.Open(Probe, "Identify by Pressing");
  // The setting chosen through the check box outlives the closed dialog.
  EXPECT_FALSE(View.IdentifyRequests.back().KeepFromActing);
  EXPECT_FALSE(Probe.ObserveRequests.back().KeepHolderFromActing);

  // Closing the window with the dialog open closes it and ends the watch.
  Controller.Close();
  // Close, unlike Closed, comes from the main window and must also shut the dialog itself.
  EXPECT_FALSE(View.IdentifyOpen);
  EXPECT_EQ(Probe.LiveObservers, 0);
}

TEST_F(IdentifyControllerTest, WhereNothingCanBeObservedItSaysWhyAndNoDialogOpens) {
  Probe.Unavailable = "the X server has no RECORD extension";
  try {
    Controller.Open(Probe, "Identify by Pressing");
    // Only reached if Open returns instead of throwing.
    ADD_FAILURE() << "opened without a watch";
  } catch (const Exception& e) {
    // The probe's reason follows the fixed prefix "Cannot identify by pressing: ".
    EXPECT_EQ(std::string(e.what()), "Cannot identify by pressing: the X server has no RECORD extension");
  }
  EXPECT_FALSE(View.IdentifyOpen);
  EXPECT_FALSE(Controller.Active());
}

}  // namespace
}  // namespace qv::ui
