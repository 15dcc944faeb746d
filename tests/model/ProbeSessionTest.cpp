#include "model/ProbeSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "fakes/FakeInput.h"
#include "model/HotkeyText.h"
#include "platform/Console.h"

namespace qv {
namespace {

using platform::THotkey;

TEST(ProbeSession, HeldCombinationsOfTheVariable) {
  // The system names the keypad's + key; a made-up layout gives it a name with a "+".
  const fakes::TFakeKeyboardLayout layout({{0x6B, "Num +"}});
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

// Sets an environment variable of this process for the object's lifetime.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const std::string& value) : FName(name) {
    std::string old;
    if (platform::ReadEnvironmentVariable(name, old)) FOld = old;
    Set(value.c_str());
  }
  ~TScopedVariable() { Set(FOld ? FOld->c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(FName, value);
#else
    if (value) {
      setenv(FName, value, 1);
    } else {
      unsetenv(FName);
    }
#endif
  }

  const char* FName;
  std::optional<std::string> FOld;
};

TEST(ProbeSession, InstallsThePretendProbeForItsLifetime) {
  fakes::TFakeProbe outer;  // the probe installed before the session
  {
    TScopedVariable variable(NullProbeVariable, "Alt+Ctrl+T|Win+F12");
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
    TScopedVariable variable(NullProbeVariable, " ");
    TProbeSession session;
    EXPECT_FALSE(session.Probe().IsHeld({0x3, 0x54}));
  }

  TScopedVariable bad(NullProbeVariable, "Win+F12|Ctrl+Nokey");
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
