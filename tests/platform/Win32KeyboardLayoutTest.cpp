// Key names from the Windows keyboard layout. The test desktop runs the US layout.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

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

}  // namespace
}  // namespace qv::platform
