#include "model/gfKeyboard.h"

#include <array>
#include <string_view>

#include "platform/KeyboardLayout.h"
#include "platform/Text.h"

namespace qv {

namespace {

struct TFixedName {
  int Code;
  const char* Name;
};

// Keys whose name does not depend on the layout or the shortcut texts.
constexpr TFixedName FixedNames[] = {
    {0x13, "Pause"},       {0x5B, "LWin"},        {0x5C, "RWin"},         {0x5D, "Menu"},
    {0x60, "Num 0"},       {0x61, "Num 1"},       {0x62, "Num 2"},        {0x63, "Num 3"},
    {0x64, "Num 4"},       {0x65, "Num 5"},       {0x66, "Num 6"},        {0x67, "Num 7"},
    {0x68, "Num 8"},       {0x69, "Num 9"},       {0x6C, "Separator"},    {0x90, "Num Lock"},
    {0xA6, "Back"},        {0xA7, "Forward"},     {0xA8, "Refresh"},      {0xA9, "Browser Stop"},
    {0xAA, "Search"},      {0xAB, "Favorites"},   {0xAC, "Browser Home"}, {0xAD, "Mute"},
    {0xAE, "Volume Down"}, {0xAF, "Volume Up"},   {0xB0, "Next Track"},   {0xB1, "Prev Track"},
    {0xB2, "Media Stop"},  {0xB3, "Play/Pause"},  {0xB4, "Launch Mail"},  {0xB5, "Media Select"},
    {0xB6, "Launch App1"}, {0xB7, "Launch App2"}, {0xA0, "LShift"},       {0xA1, "RShift"},
    {0xA2, "LCtrl"},       {0xA3, "RCtrl"},       {0xA4, "LAlt"},         {0xA5, "RAlt"},
};

// Shortcut texts of 0x20 to 0x28.
constexpr std::array<const char*, 9> SpaceToDownTexts = {"Space", "PgUp", "PgDn",  "End", "Home",
                                                         "Left",  "Up",   "Right", "Down"};

constexpr int FirstSearchedCode = 8;
constexpr int LastSearchedCode = 597;

}  // namespace

std::string SystemKeyName(int code) { return platform::KeyboardLayout().SystemKeyName(code); }

std::string ShortCutToText(int code) {
  code &= 0xFF;
  switch (code) {
    case 0x08: return "BkSp";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x1B: return "Esc";
    case 0x2D: return "Ins";
    case 0x2E: return "Del";
    default: break;
  }
  if (code >= 0x20 && code <= 0x28) return SpaceToDownTexts[code - 0x20];
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
  if (code >= 0x60 && code <= 0x69) return std::string(1, static_cast<char>(code - 0x30));
  if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
  return SystemKeyName(code);
}

int TextToShortCut(const std::string& text) {
  for (int code = FirstSearchedCode; code <= LastSearchedCode; ++code) {
    if (platform::CompareTextIgnoreCase(ShortCutToText(code), text) == 0) return code;
  }
  return 0;
}

std::string KeyCodeToName(int code) {
  for (const TFixedName& fixed : FixedNames) {
    if (fixed.Code == code) return fixed.Name;
  }
  return ShortCutToText(code);
}

}  // namespace qv
