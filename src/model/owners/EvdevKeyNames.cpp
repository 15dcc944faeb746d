// The names of linux/input-event-codes.h for the keys the probe tests.

#include <string>

#include "model/owners/ConfigKeyNames.h"

namespace qv {

namespace {

constexpr TKeyNameEntry EvdevNames[] = {
    {"ESC", 0x1B},        {"MINUS", 0xBD},        {"EQUAL", 0xBB},      {"BACKSPACE", 0x08}, {"TAB", 0x09},
    {"LEFTBRACE", 0xDB},  {"RIGHTBRACE", 0xDD},   {"ENTER", 0x0D},      {"SEMICOLON", 0xBA}, {"APOSTROPHE", 0xDE},
    {"GRAVE", 0xC0},      {"BACKSLASH", 0xDC},    {"COMMA", 0xBC},      {"DOT", 0xBE},       {"SLASH", 0xBF},
    {"KPASTERISK", 0x6A}, {"SPACE", 0x20},        {"CAPSLOCK", 0x14},   {"NUMLOCK", 0x90},   {"SCROLLLOCK", 0x91},
    {"KPMINUS", 0x6D},    {"KPPLUS", 0x6B},       {"KPDOT", 0x6E},      {"KPSLASH", 0x6F},   {"SYSRQ", 0x2C},
    {"PRINT", 0x2C},      {"HOME", 0x24},         {"UP", 0x26},         {"PAGEUP", 0x21},    {"LEFT", 0x25},
    {"RIGHT", 0x27},      {"END", 0x23},          {"DOWN", 0x28},       {"PAGEDOWN", 0x22},  {"INSERT", 0x2D},
    {"DELETE", 0x2E},     {"MUTE", 0xAD},         {"VOLUMEDOWN", 0xAE}, {"VOLUMEUP", 0xAF},  {"PAUSE", 0x13},
    {"COMPOSE", 0x5D},    {"MENU", 0x5D},         {"STOP", 0xA9},       {"CALC", 0xB7},      {"MAIL", 0xB4},
    {"BOOKMARKS", 0xAB},  {"COMPUTER", 0xB6},     {"BACK", 0xA6},       {"FORWARD", 0xA7},   {"NEXTSONG", 0xB0},
    {"PLAYPAUSE", 0xB3},  {"PREVIOUSSONG", 0xB1}, {"STOPCD", 0xB2},     {"HOMEPAGE", 0xAC},  {"REFRESH", 0xA8},
    {"SEARCH", 0xAA},     {"MEDIA", 0xB5},
};

}  // namespace

int EvdevKeyNameToVirtualKey(std::string_view name) {
  if (name.rfind("KEY_", 0) != 0) return 0;
  const std::string_view rest = name.substr(4);
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) return rest[0];
  // The keypad's digits, and F1 to F24.
  if (rest.size() == 3 && rest.substr(0, 2) == "KP" && rest[2] >= '0' && rest[2] <= '9') return 0x60 + (rest[2] - '0');
  if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && rest[1] >= '1' && rest[1] <= '9') {
    if (rest.size() == 3 && (rest[2] < '0' || rest[2] > '9')) return 0;
    const int number = std::stoi(std::string(rest.substr(1)));
    return number <= 24 ? 0x6F + number : 0;
  }
  for (const TKeyNameEntry& entry : EvdevNames) {
    if (rest == entry.Name) return entry.VirtualKey;
  }
  return 0;
}

}  // namespace qv
