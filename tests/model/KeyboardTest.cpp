#include "model/gfKeyboard.h"

#include <gtest/gtest.h>

#include "fakes/FakeInput.h"

namespace qv {
namespace {

using fakes::TFakeKeyboardLayout;

TEST(Keyboard, ShortCutTextsOfTheFixedKeys) {
  TFakeKeyboardLayout layout({{0x2C, "Print Screen"}});
  const std::pair<int, const char*> cases[] = {
      {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
      {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
      {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
      {0x30, "0"},    {0x39, "9"},     {0x41, "A"},     {0x5A, "Z"},    {0x60, "0"},
      {0x69, "9"},    {0x70, "F1"},    {0x7B, "F12"},   {0x87, "F24"},  {0x2C, "Print Screen"},  // from the layout
      {0x88, ""},                                                                                // no name anywhere
      {0x141, "A"},  // named like its low byte
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ShortCutToText(code), text) << "code " << code;
}

TEST(Keyboard, KeyCodeToNamePrefersTheFixedNames) {
  TFakeKeyboardLayout layout({{0x5B, "Left Windows"}, {0x6A, "Num *"}, {0xAD, "layout name"}});
  const std::pair<int, const char*> cases[] = {
      {0x13, "Pause"},
      {0x5B, "LWin"},
      {0x5C, "RWin"},
      {0x5D, "Menu"},
      {0x60, "Num 0"},
      {0x65, "Num 5"},
      {0x69, "Num 9"},
      {0x6C, "Separator"},
      {0x90, "Num Lock"},
      {0xA6, "Back"},
      {0xA7, "Forward"},
      {0xA8, "Refresh"},
      {0xA9, "Browser Stop"},
      {0xAA, "Search"},
      {0xAB, "Favorites"},
      {0xAC, "Browser Home"},
      {0xAD, "Mute"},
      {0xAE, "Volume Down"},
      {0xAF, "Volume Up"},
      {0xB0, "Next Track"},
      {0xB1, "Prev Track"},
      {0xB2, "Media Stop"},
      {0xB3, "Play/Pause"},
      {0xB4, "Launch Mail"},
      {0xB5, "Media Select"},
      {0xB6, "Launch App1"},
      {0xB7, "Launch App2"},
      {0x6A, "Num *"},  // no fixed name: the layout's
      {0x41, "A"},      // no fixed name: the shortcut text
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(KeyCodeToName(code), text) << "code " << code;
}

TEST(Keyboard, TextToShortCutFindsTheLowestCodeIgnoringCase) {
  TFakeKeyboardLayout layout({{0xBA, ";"}, {0xC0, "Ö"}, {0xE2, ";"}});
  EXPECT_EQ(TextToShortCut("A"), 0x41);
  EXPECT_EQ(TextToShortCut("a"), 0x41);
  EXPECT_EQ(TextToShortCut("7"), 0x37);  // the digit row, not the keypad
  EXPECT_EQ(TextToShortCut(";"), 0xBA);  // two keys carry it: the lower code wins
  EXPECT_EQ(TextToShortCut("ö"), 0xC0);  // case folding beyond ASCII
  EXPECT_EQ(TextToShortCut("`"), 0);     // no key carries it
}

}  // namespace
}  // namespace qv
