#include "model/owners/ConfigKeyNames.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace qv {

namespace {

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The named keys, after the letters, digits, F-keys and keypad digits that the
// table adds by rule.
constexpr TKeyNameEntry NamedKeysyms[] = {
    {"BackSpace", 0x08},
    {"Tab", 0x09},
    {"Return", 0x0D},
    {"Pause", 0x13},
    {"Caps_Lock", 0x14},
    {"Escape", 0x1B},
    {"space", 0x20},
    {"Prior", 0x21},
    {"Page_Up", 0x21},
    {"Next", 0x22},
    {"Page_Down", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"Left", 0x25},
    {"Up", 0x26},
    {"Right", 0x27},
    {"Down", 0x28},
    {"Print", 0x2C},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"Super_L", 0x5B},
    {"Super_R", 0x5C},
    {"Menu", 0x5D},
    // The keypad with NumLock off names its keys after what they do.
    {"KP_Insert", 0x60},
    {"KP_End", 0x61},
    {"KP_Down", 0x62},
    {"KP_Next", 0x63},
    {"KP_Page_Down", 0x63},
    {"KP_Left", 0x64},
    {"KP_Begin", 0x65},
    {"KP_Right", 0x66},
    {"KP_Home", 0x67},
    {"KP_Up", 0x68},
    {"KP_Prior", 0x69},
    {"KP_Page_Up", 0x69},
    {"KP_Multiply", 0x6A},
    {"KP_Add", 0x6B},
    {"KP_Separator", 0x6C},
    {"KP_Subtract", 0x6D},
    {"KP_Decimal", 0x6E},
    {"KP_Delete", 0x6E},
    {"KP_Divide", 0x6F},
    {"Num_Lock", 0x90},
    {"Scroll_Lock", 0x91},
    {"XF86Back", 0xA6},
    {"XF86Forward", 0xA7},
    {"XF86Refresh", 0xA8},
    {"XF86Stop", 0xA9},
    {"XF86Search", 0xAA},
    {"XF86Favorites", 0xAB},
    {"XF86HomePage", 0xAC},
    {"XF86AudioMute", 0xAD},
    {"XF86AudioLowerVolume", 0xAE},
    {"XF86AudioRaiseVolume", 0xAF},
    {"XF86AudioNext", 0xB0},
    {"XF86AudioPrev", 0xB1},
    {"XF86AudioStop", 0xB2},
    {"XF86AudioPlay", 0xB3},
    {"XF86Mail", 0xB4},
    {"XF86AudioMedia", 0xB5},
    {"XF86MyComputer", 0xB6},
    {"XF86Calculator", 0xB7},
    {"semicolon", 0xBA},
    {"equal", 0xBB},
    {"comma", 0xBC},
    {"minus", 0xBD},
    {"period", 0xBE},
    {"slash", 0xBF},
    {"grave", 0xC0},
    {"bracketleft", 0xDB},
    {"backslash", 0xDC},
    {"bracketright", 0xDD},
    {"apostrophe", 0xDE},
};

// Single letters and digits are their own names; the rest are built once.
std::vector<std::string> BuiltNames() {
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  for (int i = 1; i <= 24; ++i) names.push_back("F" + std::to_string(i));
  for (int i = 0; i <= 9; ++i) names.push_back("KP_" + std::to_string(i));
  return names;
}

std::vector<TKeyNameEntry> BuildKeysymTable() {
  static const std::vector<std::string> names = BuiltNames();
  std::vector<TKeyNameEntry> table;
  std::size_t n = 0;
  for (int i = 0; i < 26; ++i) table.push_back({names[n++].c_str(), 0x41 + i});
  for (int i = 0; i < 26; ++i) table.push_back({names[n++].c_str(), 0x41 + i});
  for (int i = 0; i < 10; ++i) table.push_back({names[n++].c_str(), 0x30 + i});
  for (int i = 0; i < 24; ++i) table.push_back({names[n++].c_str(), 0x70 + i});
  for (int i = 0; i < 10; ++i) table.push_back({names[n++].c_str(), 0x60 + i});
  for (const TKeyNameEntry& entry : NamedKeysyms) table.push_back(entry);
  return table;
}

// Qt's names of the keys the probe tests, as its portable text writes them.
constexpr TKeyNameEntry QtNames[] = {
    {"Backspace", 0x08},   {"Tab", 0x09},        {"Return", 0x0D},      {"Pause", 0x13},
    {"CapsLock", 0x14},    {"Esc", 0x1B},        {"Escape", 0x1B},      {"Space", 0x20},
    {"PgUp", 0x21},        {"PgDown", 0x22},     {"End", 0x23},         {"Home", 0x24},
    {"Left", 0x25},        {"Up", 0x26},         {"Right", 0x27},       {"Down", 0x28},
    {"Print", 0x2C},       {"Ins", 0x2D},        {"Insert", 0x2D},      {"Del", 0x2E},
    {"Delete", 0x2E},      {"Menu", 0x5D},       {"NumLock", 0x90},     {"ScrollLock", 0x91},
    {"Back", 0xA6},        {"Forward", 0xA7},    {"Refresh", 0xA8},     {"Stop", 0xA9},
    {"Search", 0xAA},      {"Favorites", 0xAB},  {"Home Page", 0xAC},   {"Volume Mute", 0xAD},
    {"Volume Down", 0xAE}, {"Volume Up", 0xAF},  {"Media Next", 0xB0},  {"Media Previous", 0xB1},
    {"Media Stop", 0xB2},  {"Media Play", 0xB3}, {"Launch Mail", 0xB4}, {"Launch Media", 0xB5},
    {"Calculator", 0xB7},  {";", 0xBA},          {"=", 0xBB},           {",", 0xBC},
    {"-", 0xBD},           {".", 0xBE},          {"/", 0xBF},           {"`", 0xC0},
    {"[", 0xDB},           {"\\", 0xDC},         {"]", 0xDD},           {"'", 0xDE},
};

constexpr TKeyNameEntry QtKeypadNames[] = {
    {"*", 0x6A}, {"+", 0x6B}, {"-", 0x6D}, {".", 0x6E}, {"/", 0x6F},
};

struct TQtKeyEntry {
  int QtKey;
  int VirtualKey;
};

// Qt's codes of the named keys the probe tests (Qt::Key; Latin-1 keys are
// their own upper-case character).
constexpr TQtKeyEntry QtKeyCodes[] = {
    {0x01000000, 0x1B}, {0x01000001, 0x09}, {0x01000002, 0x09},  // Escape, Tab, Backtab (Shift+Tab)
    {0x01000003, 0x08}, {0x01000004, 0x0D}, {0x01000005, 0x0D},  // Backspace, Return, Enter
    {0x01000006, 0x2D}, {0x01000007, 0x2E}, {0x01000008, 0x13},  // Insert, Delete, Pause
    {0x01000009, 0x2C}, {0x01000010, 0x24}, {0x01000011, 0x23},  // Print, Home, End
    {0x01000012, 0x25}, {0x01000013, 0x26}, {0x01000014, 0x27},  // Left, Up, Right
    {0x01000015, 0x28}, {0x01000016, 0x21}, {0x01000017, 0x22},  // Down, PageUp, PageDown
    {0x01000024, 0x14}, {0x01000025, 0x90}, {0x01000026, 0x91},  // CapsLock, NumLock, ScrollLock
    {0x01000053, 0x5B}, {0x01000054, 0x5C}, {0x01000055, 0x5D},  // Super_L, Super_R, Menu
    {0x01000061, 0xA6}, {0x01000062, 0xA7}, {0x01000063, 0xA9},  // Back, Forward, Stop
    {0x01000064, 0xA8}, {0x01000070, 0xAE}, {0x01000071, 0xAD},  // Refresh, VolumeDown, VolumeMute
    {0x01000072, 0xAF}, {0x01000080, 0xB3}, {0x01000081, 0xB2},  // VolumeUp, MediaPlay, MediaStop
    {0x01000082, 0xB1}, {0x01000083, 0xB0}, {0x01000086, 0xB3},  // MediaPrevious, MediaNext, MediaTogglePlayPause
    {0x01000090, 0xAC}, {0x01000091, 0xAB}, {0x01000092, 0xAA},  // HomePage, Favorites, Search
    {0x010000A0, 0xB4}, {0x010000A1, 0xB5}, {0x010000A2, 0xB6},  // LaunchMail, LaunchMedia, Launch0 (My Computer)
    {0x010000A3, 0xB7}, {0x010000CB, 0xB7},                      // Launch1, Calculator
};

constexpr int QtKeyF1 = 0x01000030;

}  // namespace

std::span<const TKeyNameEntry> KeysymNameTable() {
  static const std::vector<TKeyNameEntry> table = BuildKeysymTable();
  return table;
}

int KeysymNameToVirtualKey(std::string_view name) {
  const std::span<const TKeyNameEntry> table = KeysymNameTable();
  for (const TKeyNameEntry& entry : table) {
    if (name == entry.Name) return entry.VirtualKey;
  }
  for (const TKeyNameEntry& entry : table) {
    if (SameTextAscii(name, entry.Name)) return entry.VirtualKey;
  }
  return 0;
}

int QtKeyNameToVirtualKey(std::string_view name, bool keypad) {
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
    return (keypad ? 0x60 : 0x30) + (name[0] - '0');
  }
  if (keypad) {
    for (const TKeyNameEntry& entry : QtKeypadNames) {
      if (name == entry.Name) return entry.VirtualKey;
    }
    return 0;
  }
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    return std::toupper(static_cast<unsigned char>(name[0]));
  }
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f') &&
      std::isdigit(static_cast<unsigned char>(name[1])) &&
      (name.size() == 2 || std::isdigit(static_cast<unsigned char>(name[2])))) {
    const int number = std::stoi(std::string(name.substr(1)));
    return number >= 1 && number <= 24 ? 0x6F + number : 0;
  }
  for (const TKeyNameEntry& entry : QtNames) {
    if (SameTextAscii(name, entry.Name)) return entry.VirtualKey;
  }
  return 0;
}

int QtKeyToVirtualKey(int key, bool keypad) {
  if (key == 0x20) return keypad ? 0 : 0x20;
  // Printable Latin-1 keys are named by their character, as in Qt's text.
  if (key > 0x20 && key < 0x7F) return QtKeyNameToVirtualKey(std::string(1, static_cast<char>(key)), keypad);
  if (keypad) return 0;
  if (key >= QtKeyF1 && key < QtKeyF1 + 24) return 0x70 + (key - QtKeyF1);
  for (const TQtKeyEntry& entry : QtKeyCodes) {
    if (entry.QtKey == key) return entry.VirtualKey;
  }
  return 0;
}

TModifierWord XModifierWord(std::string_view word) {
  struct TWord {
    const char* Name;
    TModifierWord Meaning;
  };
  static constexpr std::array<TWord, 17> words = {{
      {"control", TModifierWord::Ctrl},
      {"ctrl", TModifierWord::Ctrl},
      {"shift", TModifierWord::Shift},
      {"alt", TModifierWord::Alt},
      {"mod1", TModifierWord::Alt},
      {"meta", TModifierWord::Alt},
      {"super", TModifierWord::Win},
      {"mod4", TModifierWord::Win},
      {"win", TModifierWord::Win},
      {"lock", TModifierWord::Lock},
      {"mod2", TModifierWord::Lock},
      {"numlock", TModifierWord::Lock},
      {"mod3", TModifierWord::Untested},
      {"mod5", TModifierWord::Untested},
      {"hyper", TModifierWord::Untested},
      {"mode_switch", TModifierWord::Untested},
      {"altgr", TModifierWord::Untested},
  }};
  for (const TWord& entry : words) {
    if (SameTextAscii(word, entry.Name)) return entry.Meaning;
  }
  return TModifierWord::Unknown;
}

}  // namespace qv
