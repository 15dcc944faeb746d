// Naming holders by pressing: what is never pressed, what is chosen from a
// run, the strokes of one press, and a run of presses that the user stops.

#include "model/PressPlan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "fakes/FakeInput.h"
#include "model/HotkeyText.h"

namespace qv {
namespace {

using platform::THotkey;
using platform::TKeyStroke;
using platform::TOwnPress;

TEST(PressPlanTest, TheSystemsOwnCombinationsAreNeverPressedWithOrWithoutMoreModifiers) {
  struct TCase {
    TModChord Chord;
    int KeyCode;
    bool Never;
  };
  const TCase cases[] = {
      {mcWin, 'L', true},        {mcShiftWin, 'L', true},     {mcAltCtrl, 0x2E, true}, {mcAltCtrlShift, 0x2E, true},
      {mcCtrlShift, 0x1B, true}, {mcCtrlShiftWin, 'B', true}, {mcAltCtrl, 0x23, true}, {mcAltShift, 0x2C, true},
      {mcCtrlWin, 0x0D, true},   {mcNone, 'L', false},        {mcAltCtrl, 'L', false}, {mcCtrl, 0x2E, false},
      {mcCtrlWin, 'B', false},   {mcAltCtrl, 'T', false},     {mcWin, 'K', false},     {mcShift, 0x1B, false},
  };
  for (const TCase& c : cases) {
    const THotkey hotkey = HotkeyOf(c.Chord, c.KeyCode);
    SCOPED_TRACE(CombinationText(c.Chord, c.KeyCode));
    const TNeverPressed* entry = NeverPressedEntry(hotkey);
    EXPECT_EQ(entry != nullptr, c.Never);
    if (entry) {
      EXPECT_NE(std::string(entry->Does), "");
    }
  }
}

TEST(PressPlanTest, OnlyTheCombinationsTheRunFoundHeldAreChosenAndTheSystemsOwnAreSetApart) {
  TKeyList keys;
  keys.Add(std::make_unique<TKey>(kgAlpha, mcAltCtrl, 'T'));
  keys.Add(std::make_unique<TKey>(kgAlpha, mcAltCtrl, 'Y'));
  keys.Add(std::make_unique<TKey>(kgAlpha, mcWin, 'L'));
  keys.Add(std::make_unique<TKey>(kgFunc, mcWin, 0x7B));
  fakes::TFakeProbe probe;
  // Before any probe nothing is held, and nothing is pressed.
  EXPECT_TRUE(ChoosePresses(keys).Press.empty());
  probe.Held = {HotkeyOf(mcAltCtrl, 'T'), HotkeyOf(mcWin, 'L'), HotkeyOf(mcWin, 0x7B)};
  keys.DetectActiveKeys(probe);
  TPressChoice choice = ChoosePresses(keys);
  ASSERT_EQ(choice.Press.size(), 2u);
  EXPECT_EQ(choice.Press[0], &keys.Items(0));
  EXPECT_EQ(choice.Press[1], &keys.Items(3));
  ASSERT_EQ(choice.NeverPressed.size(), 1u);
  EXPECT_EQ(choice.NeverPressed[0], &keys.Items(2));
  EXPECT_EQ(PressAnnouncement(choice).find("Alt+Ctrl+Y"), std::string::npos);
  EXPECT_NE(PressAnnouncement(choice).find("Not pressed, since the system itself acts on them: Win+L"),
            std::string::npos)
      << PressAnnouncement(choice);

  // A later run that finds Alt+Ctrl+T free leaves it alone.
  probe.Held = {HotkeyOf(mcWin, 0x7B)};
  keys.DetectActiveKeys(probe);
  choice = ChoosePresses(keys);
  ASSERT_EQ(choice.Press.size(), 1u);
  EXPECT_EQ(choice.Press[0], &keys.Items(3));
}

TEST(PressPlanTest, APressPutsEveryKeyDownUpAgainAndHidesLoneModifiersBehindTheSpareKey) {
  struct TCase {
    THotkey Hotkey;
    std::vector<TKeyStroke> Strokes;
  };
  const TCase cases[] = {
      // Ctrl+Alt+Shift+Win+T: Ctrl, Alt, Shift, Win down; T; spare; up the other way round.
      {{0xF, 'T'},
       {{0x11, true},
        {0x12, true},
        {0x10, true},
        {0x5B, true},
        {'T', true},
        {'T', false},
        {SpareKeyCode, true},
        {SpareKeyCode, false},
        {0x5B, false},
        {0x10, false},
        {0x12, false},
        {0x11, false}}},
      {{0x1, 0x73},
       {{0x12, true}, {0x73, true}, {0x73, false}, {SpareKeyCode, true}, {SpareKeyCode, false}, {0x12, false}}},
      // No modifier, nothing to hide.
      {{0x0, 0x7B}, {{0x7B, true}, {0x7B, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hotkey.Modifiers);
    const std::vector<TKeyStroke> strokes = PressSequence(c.Hotkey);
    EXPECT_EQ(strokes, c.Strokes);
    // Whatever the sequence, every key that goes down goes up, after it.
    std::vector<std::uint8_t> down;
    for (const TKeyStroke& stroke : strokes) {
      if (stroke.Down) {
        down.push_back(stroke.KeyCode);
      } else {
        ASSERT_NE(std::find(down.begin(), down.end(), stroke.KeyCode), down.end());
        down.erase(std::find(down.begin(), down.end(), stroke.KeyCode));
      }
    }
    EXPECT_TRUE(down.empty());
  }
}

// Answers each press from a script; the interruption ends the script.
class TScriptedPresser : public platform::IHotkeyPresser {
 public:
  explicit TScriptedPresser(std::vector<TOwnPress> answers) : FAnswers(std::move(answers)) {}
  TOwnPress Press(const THotkey& hotkey, const std::vector<TKeyStroke>& strokes, std::chrono::milliseconds) override {
    Pressed.push_back(hotkey);
    EXPECT_EQ(strokes, PressSequence(hotkey));
    const TOwnPress answer = FAnswers.at(Pressed.size() - 1);
    return answer;
  }
  std::vector<THotkey> Pressed;

 private:
  std::vector<TOwnPress> FAnswers;
};

TEST(PressPlanTest, PressesEachChosenCombinationOnceAndStopsAtTheFirstInterruption) {
  TKeyList keys;
  for (const int key : {'A', 'B', 'C'}) keys.Add(std::make_unique<TKey>(kgAlpha, mcAltCtrl, key));
  fakes::TFakeProbe probe;
  probe.Held = {HotkeyOf(mcAltCtrl, 'A'), HotkeyOf(mcAltCtrl, 'B'), HotkeyOf(mcAltCtrl, 'C')};
  keys.DetectActiveKeys(probe);
  const TOwnPress named{platform::oprNamed, {42, "", "C:\\holder.exe", platform::nbPressed, ""}};
  const TOwnPress unobserved{platform::oprUnobserved, {}};
  const TOwnPress interrupted{platform::oprInterrupted, {}};

  TScriptedPresser all({named, unobserved, named});
  TPressOutcome outcome = PressChosen(ChoosePresses(keys), all, std::chrono::milliseconds(100));
  EXPECT_FALSE(outcome.Interrupted);
  ASSERT_EQ(outcome.Answers.size(), 3u);
  EXPECT_EQ(outcome.Answers[1].Result, platform::oprUnobserved);
  EXPECT_EQ(outcome.Keys[2], &keys.Items(2));

  TScriptedPresser stopped({named, interrupted, named});
  outcome = PressChosen(ChoosePresses(keys), stopped, std::chrono::milliseconds(100));
  EXPECT_TRUE(outcome.Interrupted);
  EXPECT_EQ(stopped.Pressed.size(), 2u) << "nothing is pressed after the user stopped it";
  ASSERT_EQ(outcome.Keys.size(), 1u);
  EXPECT_EQ(outcome.Answers[0].Holder.Pid, 42);
}

}  // namespace
}  // namespace qv
