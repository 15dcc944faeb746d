#include "platform/x11/VirtualKeyMap.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace qv::platform::x11 {

namespace {

struct TKeysymEntry {
  int VirtualKey;
  std::uint32_t Keysym;
};

struct TPositionEntry {
  int VirtualKey;
  std::uint16_t EvdevCode;
};

constexpr TKeysymEntry FixedKeysyms[] = {
    {0x08, XKB_KEY_BackSpace},
    {0x09, XKB_KEY_Tab},
    {0x0D, XKB_KEY_Return},
    {0x13, XKB_KEY_Pause},
    {0x14, XKB_KEY_Caps_Lock},
    {0x1B, XKB_KEY_Escape},
    {0x20, XKB_KEY_space},
    {0x21, XKB_KEY_Prior},
    {0x22, XKB_KEY_Next},
    {0x23, XKB_KEY_End},
    {0x24, XKB_KEY_Home},
    {0x25, XKB_KEY_Left},
    {0x26, XKB_KEY_Up},
    {0x27, XKB_KEY_Right},
    {0x28, XKB_KEY_Down},
    {0x2C, XKB_KEY_Print},
    {0x2D, XKB_KEY_Insert},
    {0x2E, XKB_KEY_Delete},
    {0x5B, XKB_KEY_Super_L},
    {0x5C, XKB_KEY_Super_R},
    {0x5D, XKB_KEY_Menu},
    {0x6A, XKB_KEY_KP_Multiply},
    {0x6B, XKB_KEY_KP_Add},
    {0x6C, XKB_KEY_KP_Separator},
    {0x6D, XKB_KEY_KP_Subtract},
    {0x6E, XKB_KEY_KP_Decimal},
    {0x6F, XKB_KEY_KP_Divide},
    {0x90, XKB_KEY_Num_Lock},
    {0x91, XKB_KEY_Scroll_Lock},
    {0xA6, XKB_KEY_XF86Back},
    {0xA7, XKB_KEY_XF86Forward},
    {0xA8, XKB_KEY_XF86Refresh},
    {0xA9, XKB_KEY_XF86Stop},
    {0xAA, XKB_KEY_XF86Search},
    {0xAB, XKB_KEY_XF86Favorites},
    {0xAC, XKB_KEY_XF86HomePage},
    {0xAD, XKB_KEY_XF86AudioMute},
    {0xAE, XKB_KEY_XF86AudioLowerVolume},
    {0xAF, XKB_KEY_XF86AudioRaiseVolume},
    {0xB0, XKB_KEY_XF86AudioNext},
    {0xB1, XKB_KEY_XF86AudioPrev},
    {0xB2, XKB_KEY_XF86AudioStop},
    {0xB3, XKB_KEY_XF86AudioPlay},
    {0xB4, XKB_KEY_XF86Mail},
    {0xB5, XKB_KEY_XF86AudioMedia},
    {0xB6, XKB_KEY_XF86MyComputer},
    {0xB7, XKB_KEY_XF86Calculator},
};

// Where each punctuation key sits on a US keyboard.
constexpr TPositionEntry Positions[] = {
    {0xBA, KEY_SEMICOLON}, {0xBB, KEY_EQUAL},      {0xBC, KEY_COMMA},      {0xBD, KEY_MINUS},
    {0xBE, KEY_DOT},       {0xBF, KEY_SLASH},      {0xC0, KEY_GRAVE},      {0xDB, KEY_LEFTBRACE},
    {0xDC, KEY_BACKSLASH}, {0xDD, KEY_RIGHTBRACE}, {0xDE, KEY_APOSTROPHE}, {0xE2, KEY_102ND},
};

using TTable = std::array<TVirtualKeyMapping, 256>;

TTable BuildTable() {
  TTable table{};
  const auto byKeysym = [&table](int virtualKey, std::uint32_t keysym) {
    table[static_cast<std::size_t>(virtualKey)] = {virtualKey, keysym, 0};
  };
  for (int i = 0; i < 26; ++i) byKeysym(0x41 + i, XKB_KEY_a + static_cast<std::uint32_t>(i));
  for (int i = 0; i < 10; ++i) {
    byKeysym(0x30 + i, XKB_KEY_0 + static_cast<std::uint32_t>(i));
    byKeysym(0x60 + i, XKB_KEY_KP_0 + static_cast<std::uint32_t>(i));
  }
  for (int i = 0; i < 24; ++i) byKeysym(0x70 + i, XKB_KEY_F1 + static_cast<std::uint32_t>(i));
  for (const TKeysymEntry& entry : FixedKeysyms) byKeysym(entry.VirtualKey, entry.Keysym);
  for (const TPositionEntry& entry : Positions) {
    table[static_cast<std::size_t>(entry.VirtualKey)] = {entry.VirtualKey, 0, entry.EvdevCode};
  }
  return table;
}

}  // namespace

const TVirtualKeyMapping* FindVirtualKey(int virtualKey) {
  static const TTable table = BuildTable();
  if (virtualKey < 0 || virtualKey >= static_cast<int>(table.size())) return nullptr;
  const TVirtualKeyMapping& mapping = table[static_cast<std::size_t>(virtualKey)];
  return mapping.VirtualKey == 0 ? nullptr : &mapping;
}

void TKeysymIndex::Add(std::uint32_t keysym, std::uint32_t keyCode) {
  if (keysym != XKB_KEY_NoSymbol) FKeyCodes[keysym].push_back(keyCode);
}

std::vector<std::uint32_t> TKeysymIndex::KeyCodesOf(std::uint32_t keysym) const {
  const auto found = FKeyCodes.find(keysym);
  return found == FKeyCodes.end() ? std::vector<std::uint32_t>() : found->second;
}

std::vector<std::uint32_t> X11KeyCodes(int virtualKey, const TKeyboardQuery& keyboard) {
  const TVirtualKeyMapping* mapping = FindVirtualKey(virtualKey);
  std::vector<std::uint32_t> keyCodes;
  if (!mapping) return keyCodes;
  if (mapping->EvdevCode != 0) {
    const std::uint32_t keyCode = EvdevToX11KeyCode(mapping->EvdevCode);
    if (keyboard.HasKey(keyCode)) keyCodes.push_back(keyCode);
    return keyCodes;
  }
  keyCodes = keyboard.KeyCodesOf(mapping->Keysym);
  std::sort(keyCodes.begin(), keyCodes.end());
  keyCodes.erase(std::unique(keyCodes.begin(), keyCodes.end()), keyCodes.end());
  return keyCodes;
}

}  // namespace qv::platform::x11
