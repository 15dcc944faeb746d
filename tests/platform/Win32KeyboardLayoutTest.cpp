// Key names from the Windows keyboard layout. The test desktop runs the US layout.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/KeyboardLayout.h"
#include "platform/win32/WideString.h"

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
      {0x41, "A"},  {0x5A, "Z"},  {0x30, "0"},  {0x39, "9"},  {0xBC, ","},  {0xBE, "."},
      {0xBF, "/"},  {0xBA, ";"},  {0xDE, "'"},  {0xDB, "["},  {0xDD, "]"},  {0xDC, "\\"},
      {0xC0, "`"},  {0xBD, "-"},  {0xBB, "="},  {0x07, ""},   {0xFF, ""},   {0x00, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(NativeKeyboardLayout().SystemKeyName(c.KeyCode), c.Name) << "key code " << c.KeyCode;
  }
  // Its wording is the system's own; that it has one is what matters.
  EXPECT_NE(NativeKeyboardLayout().SystemKeyName(0x6A), "");
}

// The name of a code is the system's name of its scan code without the
// extended-key bit, and empty where either call gives nothing.
TEST(Win32KeyboardLayout, GivesTheSystemNameOfTheScanCodeForEveryCode) {
  for (int code = 0; code < 256; ++code) {
    std::string expected;
    const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(code), MAPVK_VK_TO_VSC);
    wchar_t buffer[256] = {};
    if (scanCode != 0 && GetKeyNameTextW(static_cast<LONG>(scanCode << 16), buffer, 256) > 0) {
      expected = win32::Narrow(buffer);
    }
    EXPECT_EQ(NativeKeyboardLayout().SystemKeyName(code), expected) << "key code " << code;
  }
}

}  // namespace
}  // namespace qv::platform
