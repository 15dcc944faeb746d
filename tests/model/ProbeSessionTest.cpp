#include "model/ProbeSession.h"

#include <gtest/gtest.h>

#include "common/ScopedVariable.h"
#include "fakes/FakeInput.h"
#include "model/HotkeyText.h"
#include "platform/Console.h"

namespace qv {
namespace {

using platform::THotkey;

TEST(ProbeSession, HeldCombinationsOfTheVariable) {
  // The system names the keypad's + key; a made-up layout gives it a name with
  // a "+". The punctuation keeps its US names: the key lists are built once per
  // process, from whatever layout is there the first time.
  std::map<int, std::string> names = fakes::UsPunctuationNames();
  names[0x6B] = "Num +";
  const fakes::TFakeKeyboardLayout layout(names);
  const std::vector<std::pair<std::string, std::vector<THotkey>>> cases = {
      {"Alt+Ctrl+T", {{0x3, 0x54}}},
      {"Alt+Ctrl+T|Win+F12|Shift+Num 5", {{0x3, 0x54}, {0x8, 0x7B}, {0x4, 0x65}}},
      // Blanks around items, blank and empty items.
      {"  ctrl+alt+t  |   | |win+f12|", {{0x3, 0x54}, {0x8, 0x7B}}},
      {"", {}},
      {" ", {}},
      {"||", {}},
      // "+" inside a key name is no separator.
      {"Ctrl+Num +|F1", {{0x2, 0x6B}, {0x0, 0x70}}},
  };
  for (const auto& [text, held] : cases) EXPECT_EQ(ParseHeldCombinations(text), held) << "\"" << text << "\"";
}

TEST(ProbeSession, ABadItemRaisesAUsageErrorNamingIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ctrl+Nokey", "\"Ctrl+Nokey\""},
      {"Win+F12| Ctrl+Nokey |F1", "\" Ctrl+Nokey \""},
      // Only "|" separates.
      {"Win+F12,Ctrl+Alt+T", "\"Win+F12,Ctrl+Alt+T\""},
  };
  for (const auto& [text, named] : cases) {
    try {
      ParseHeldCombinations(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const EUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
  }
}

TEST(ProbeSession, InstallsThePretendProbeForItsLifetime) {
  fakes::TFakeProbe outer;  // the probe installed before the session
  {
    testing::TScopedVariable variable(NullProbeVariable, "Alt+Ctrl+T|Win+F12");
    TProbeSession session;
    EXPECT_EQ(&platform::HotkeyProbe(), &session.Probe());
    EXPECT_TRUE(platform::HotkeyProbe().IsHeld({0x3, 0x54}));
    EXPECT_TRUE(platform::HotkeyProbe().IsHeld({0x8, 0x7B}));
    EXPECT_FALSE(platform::HotkeyProbe().IsHeld({0x3, 0x55}));
  }
  EXPECT_EQ(&platform::HotkeyProbe(), &outer);
  EXPECT_TRUE(outer.Asked.empty());

  {
    // An empty list: a system on which everything is free.
    testing::TScopedVariable variable(NullProbeVariable, " ");
    TProbeSession session;
    EXPECT_FALSE(session.Probe().IsHeld({0x3, 0x54}));
  }

  testing::TScopedVariable bad(NullProbeVariable, "Win+F12|Ctrl+Nokey");
  try {
    TProbeSession session;
    ADD_FAILURE() << "a bad list made a session";
  } catch (const EUsageError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(NullProbeVariable), std::string::npos) << message;
    EXPECT_NE(message.find("Ctrl+Nokey"), std::string::npos) << message;
  }
  EXPECT_EQ(&platform::HotkeyProbe(), &outer) << "a failed session installs nothing";
}

}  // namespace
}  // namespace qv
