// Key names from the Windows keyboard layout, and what AltGr types on the
// user's layouts. The test desktop runs the US layout.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/Process.h"
#include "platform/KeyboardLayout.h"

namespace qv::platform {
namespace {

TEST(Win32KeyboardLayout, NamesKeysAsTheUsLayoutPrintsThem) {
  struct TCase {
    int KeyCode;
    const char* Name;
  };
  // Letters and digits, the eleven punctuation keys the punctuation group is
  // built from, and codes without a scan code.
  const TCase cases[] = {
      {0x41, "A"}, {0x5A, "Z"}, {0x30, "0"}, {0x39, "9"}, {0xBC, ","}, {0xBE, "."},
      {0xBF, "/"}, {0xBA, ";"}, {0xDE, "'"}, {0xDB, "["}, {0xDD, "]"}, {0xDC, "\\"},
      {0xC0, "`"}, {0xBD, "-"}, {0xBB, "="}, {0x07, ""},  {0xFF, ""},  {0x00, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(NativeKeyboardLayout().SystemKeyName(c.KeyCode), c.Name) << "key code " << c.KeyCode;
  }
  // Its wording is the system's own; that it has one is what matters.
  EXPECT_NE(NativeKeyboardLayout().SystemKeyName(0x6A), "");
}

// Extended keys share their scan code with a key of the main keyboard or the
// keypad; their names must not collide, or the punctuation group would pick
// the keypad's "/" for the "/" key.
TEST(Win32KeyboardLayout, ExtendedKeysAreNamedApartFromTheirScanCodeTwins) {
  const std::pair<int, int> twins[] = {{0x6F, 0xBF}, {0x2C, 0x6A}, {0x2D, 0x60}, {0x24, 0x67}, {0x26, 0x68}};
  for (const auto& [extended, twin] : twins) {
    const std::string name = NativeKeyboardLayout().SystemKeyName(extended);
    EXPECT_NE(name, "") << "key code " << extended;
    EXPECT_NE(name, NativeKeyboardLayout().SystemKeyName(twin)) << "key codes " << extended << " and " << twin;
  }
}

// A layout of the language, among the user's.
bool HasLayout(LANGID language) {
  HKL layouts[64] = {};
  const int count = GetKeyboardLayoutList(64, layouts);
  return std::any_of(layouts, layouts + count,
                     [&](HKL layout) { return LOWORD(reinterpret_cast<UINT_PTR>(layout)) == language; });
}

TEST(Win32KeyboardLayout, AltGrCharactersOfTheUsersLayoutsLeaveTheKeyboardStateAlone) {
  BYTE before[256] = {};
  ASSERT_TRUE(GetKeyboardState(before));
  HKL layouts[64] = {};
  const int count = GetKeyboardLayoutList(64, layouts);
  ASSERT_GT(count, 0);
  const bool usOnly = std::all_of(layouts, layouts + count,
                                  [](HKL layout) { return LOWORD(reinterpret_cast<UINT_PTR>(layout)) == 0x0409; });
  for (int key = 0x30; key <= 0x5A; ++key) {
    for (const bool shift : {false, true}) {
      const std::vector<TAltGrCharacter> typed = NativeKeyboardLayout().AltGrCharacters(key, shift);
      // The US layout has no AltGr: Ctrl+Alt types nothing there.
      if (usOnly) {
        EXPECT_TRUE(typed.empty()) << "key " << key << ": " << (typed.empty() ? "" : typed[0].Character);
      }
      for (const TAltGrCharacter& character : typed) {
        EXPECT_FALSE(character.Layout.empty());
        EXPECT_GE(static_cast<unsigned char>(character.Character[0]), 0x20);
      }
    }
  }
  BYTE after[256] = {};
  ASSERT_TRUE(GetKeyboardState(after));
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the thread's keyboard state changed";

  // German, where this Wine loads it: AltGr+Q types "@".
  const HKL german = LoadKeyboardLayoutW(L"00000407", KLF_NOTELLSHELL);
  if (german != nullptr && HasLayout(0x0407)) {
    const std::vector<TAltGrCharacter> typed = NativeKeyboardLayout().AltGrCharacters('Q', false);
    EXPECT_TRUE(std::any_of(typed.begin(), typed.end(), [](const TAltGrCharacter& character) {
      return character.Character == "@" && character.Layout.find("German") != std::string::npos;
    }));
    UnloadKeyboardLayout(german);
  } else {
    RecordProperty("german", "not loaded: this Wine offers no German layout to LoadKeyboardLayout");
  }

  // Nothing is made up for a held Ctrl+Alt combination where no layout has AltGr.
  if (usOnly) {
    const testing::TProcessResult r = testing::RunProcess(
        {testing::CliExecutable(), "check", "Alt+Ctrl+Q", "--format", "json"}, {{"QUORVEL_NULL_PROBE", "Alt+Ctrl+Q"}});
    ASSERT_EQ(r.ExitCode, 1) << r.Err;
    const nlohmann::json rows = nlohmann::json::parse(r.Out)["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["active"], true);
    EXPECT_FALSE(rows[0].contains("altgr")) << r.Out;
  }
}

}  // namespace
}  // namespace qv::platform
