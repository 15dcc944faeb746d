#include "platform/x11/X11KeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/VirtualKeyMap.h"
#include "platform/x11/XcbXkb.h"
#include "platform/x11/XcbConnection.h"

namespace qv::platform {

namespace x11 {

namespace {

struct TKeysymName {
  xkb_keysym_t Keysym;
  const char* Name;
};

// Readable names of the keys that produce no character, worded as Windows
// names them. A keypad key is named after the key, whatever NumLock says.
constexpr TKeysymName KeysymNames[] = {
    {XKB_KEY_Print, "Print Screen"},
    {XKB_KEY_Scroll_Lock, "Scroll Lock"},
    {XKB_KEY_Caps_Lock, "Caps Lock"},
    {XKB_KEY_Num_Lock, "Num Lock"},
    {XKB_KEY_Pause, "Pause"},
    {XKB_KEY_KP_Multiply, "Num *"},
    {XKB_KEY_KP_Add, "Num +"},
    {XKB_KEY_KP_Subtract, "Num -"},
    {XKB_KEY_KP_Decimal, "Num Del"},
    {XKB_KEY_KP_Delete, "Num Del"},
    {XKB_KEY_KP_Divide, "Num /"},
    {XKB_KEY_KP_0, "Num 0"},
    {XKB_KEY_KP_Insert, "Num 0"},
    {XKB_KEY_KP_1, "Num 1"},
    {XKB_KEY_KP_End, "Num 1"},
    {XKB_KEY_KP_2, "Num 2"},
    {XKB_KEY_KP_Down, "Num 2"},
    {XKB_KEY_KP_3, "Num 3"},
    {XKB_KEY_KP_Next, "Num 3"},
    {XKB_KEY_KP_4, "Num 4"},
    {XKB_KEY_KP_Left, "Num 4"},
    {XKB_KEY_KP_5, "Num 5"},
    {XKB_KEY_KP_Begin, "Num 5"},
    {XKB_KEY_KP_6, "Num 6"},
    {XKB_KEY_KP_Right, "Num 6"},
    {XKB_KEY_KP_7, "Num 7"},
    {XKB_KEY_KP_Home, "Num 7"},
    {XKB_KEY_KP_8, "Num 8"},
    {XKB_KEY_KP_Up, "Num 8"},
    {XKB_KEY_KP_9, "Num 9"},
    {XKB_KEY_KP_Prior, "Num 9"},
    {XKB_KEY_space, "Space"},
    {XKB_KEY_Return, "Enter"},
    {XKB_KEY_Escape, "Esc"},
    {XKB_KEY_BackSpace, "Backspace"},
    {XKB_KEY_Tab, "Tab"},
    {XKB_KEY_Insert, "Insert"},
    {XKB_KEY_Delete, "Delete"},
    {XKB_KEY_Home, "Home"},
    {XKB_KEY_End, "End"},
    {XKB_KEY_Prior, "Page Up"},
    {XKB_KEY_Next, "Page Down"},
    {XKB_KEY_Left, "Left"},
    {XKB_KEY_Right, "Right"},
    {XKB_KEY_Up, "Up"},
    {XKB_KEY_Down, "Down"},
    {XKB_KEY_Menu, "Application"},
};

struct TUnref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using TContext = std::unique_ptr<xkb_context, TUnref>;
using TKeymap = std::unique_ptr<xkb_keymap, TUnref>;
using TState = std::unique_ptr<xkb_state, TUnref>;

// What the active layout puts on one key: the keysyms of each of its levels,
// the first level first. A key without any layout is absent.
struct TKeyLevels {
  bool Present = false;
  std::vector<std::vector<xkb_keysym_t>> Levels;
};

struct TKeyboard {
  // Kept open as long as the keyboard is: closing an X server's only
  // connection resets the server, and the connection of the probe, which
  // usually comes next in a run, would wait for that.
  TXcbConnection Connection;
  std::vector<TKeyLevels> Keys;  // by key code
  bool Read = false;
};

// The group a key shows in the effective group of the keyboard, by the key's
// own rule for groups it does not have.
std::uint32_t GroupOfKey(std::uint32_t group, std::uint8_t groupInfo) {
  const std::uint32_t groups = std::min(groupInfo & 0x0Fu, 4u);
  if (group < groups) return group;
  switch (groupInfo & 0xC0u) {
    case XCB_XKB_GROUPS_WRAP_CLAMP_INTO_RANGE: return groups - 1;
    case XCB_XKB_GROUPS_WRAP_REDIRECT_INTO_RANGE: {
      const std::uint32_t redirect = (groupInfo >> 4) & 0x03u;
      return redirect < groups ? redirect : 0;
    }
    default: return group % groups;
  }
}

// The keyboard of the display, read straight from its XKB map: the key types
// and symbols and the effective group, in two round trips. (Compiling the
// whole keymap took most of a short run's time: the names need only this.)
TKeyboard KeyboardOfDisplay() {
  int screen = 0;
  std::string failure;
  TKeyboard keyboard;
  keyboard.Connection = ConnectToDisplay(screen, failure);
  xcb_connection_t* connection = keyboard.Connection.get();
  if (!connection) return keyboard;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (!extension || !extension->present) return keyboard;
  // Sent together; the server handles them in order, the extension's use first.
  const xcb_xkb_use_extension_cookie_t use = xcb_xkb_use_extension(connection, 1, 0);
  const xcb_xkb_get_state_cookie_t stateCookie = xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD);
  const xcb_xkb_get_map_cookie_t mapCookie =
      xcb_xkb_get_map(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const TReply<xcb_xkb_use_extension_reply_t> used(xcb_xkb_use_extension_reply(connection, use, nullptr));
  const TReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(connection, stateCookie, nullptr));
  const TReply<xcb_xkb_get_map_reply_t> map(xcb_xkb_get_map_reply(connection, mapCookie, nullptr));
  if (!used || !used->supported || !state || !map) return keyboard;

  xcb_xkb_get_map_map_t parts{};
  xcb_xkb_get_map_map_unpack(xcb_xkb_get_map_map(map.get()), map->nTypes, map->nKeySyms, map->nKeyActions,
                             map->totalActions, map->totalKeyBehaviors, map->virtualMods, map->totalKeyExplicit,
                             map->totalModMapKeys, map->totalVModMapKeys, map->present, &parts);
  std::vector<std::uint32_t> levelsOfType;
  for (auto type = xcb_xkb_get_map_map_types_rtrn_iterator(map.get(), &parts); type.rem > 0;
       xcb_xkb_key_type_next(&type)) {
    levelsOfType.push_back(type.data->numLevels);
  }
  keyboard.Keys.resize(256);
  std::uint32_t keyCode = map->firstKeySym;
  for (auto key = xcb_xkb_get_map_map_syms_rtrn_iterator(map.get(), &parts); key.rem > 0 && keyCode < 256;
       xcb_xkb_key_sym_map_next(&key), ++keyCode) {
    const xcb_xkb_key_sym_map_t& symbols = *key.data;
    if ((symbols.groupInfo & 0x0Fu) == 0) continue;
    const std::uint32_t group = GroupOfKey(state->group, symbols.groupInfo);
    const std::uint32_t type = symbols.kt_index[group & 0x03u];
    const std::uint32_t levels = type < levelsOfType.size() ? levelsOfType[type] : 1;
    const xcb_keysym_t* syms = xcb_xkb_key_sym_map_syms(key.data);
    const std::size_t count = static_cast<std::size_t>(xcb_xkb_key_sym_map_syms_length(key.data));
    TKeyLevels& entry = keyboard.Keys[keyCode];
    entry.Present = true;
    for (std::uint32_t level = 0; level < levels; ++level) {
      const std::size_t at = group * symbols.width + level;
      std::vector<xkb_keysym_t>& keysyms = entry.Levels.emplace_back();
      if (level < symbols.width && at < count && syms[at] != XKB_KEY_NoSymbol) keysyms.push_back(syms[at]);
    }
  }
  keyboard.Read = true;
  return keyboard;
}

// Without a desktop the names still follow the most common keyboard.
TKeyboard DefaultKeyboard() {
  TKeyboard keyboard;
  // Names must not depend on XKB_DEFAULT_* of whoever starts the program.
  const TContext context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return keyboard;
  xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  const TKeymap keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return keyboard;
  const TState state(xkb_state_new(keymap.get()));
  if (!state) return keyboard;
  keyboard.Keys.resize(xkb_keymap_max_keycode(keymap.get()) + 1);
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= xkb_keymap_max_keycode(keymap.get()); ++key) {
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), key);
    if (layout == XKB_LAYOUT_INVALID) continue;
    TKeyLevels& entry = keyboard.Keys[key];
    entry.Present = true;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), key, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), key, layout, level, &syms);
      entry.Levels.emplace_back(syms, syms + std::max(count, 0));
    }
  }
  keyboard.Read = true;
  return keyboard;
}

const TKeyLevels* KeyOf(const TKeyboard& keyboard, std::uint32_t keyCode) {
  if (keyCode >= keyboard.Keys.size() || !keyboard.Keys[keyCode].Present) return nullptr;
  return &keyboard.Keys[keyCode];
}

// Every keysym of every key, at each level of the layout active for the key.
TKeysymIndex IndexOf(const TKeyboard& keyboard) {
  TKeysymIndex index;
  for (std::uint32_t key = 0; key < keyboard.Keys.size(); ++key) {
    for (const std::vector<xkb_keysym_t>& level : keyboard.Keys[key].Levels) {
      for (const xkb_keysym_t keysym : level) index.Add(keysym, key);
    }
  }
  return index;
}

std::string KeysymText(xkb_keysym_t keysym) {
  for (const TKeysymName& entry : KeysymNames) {
    if (entry.Keysym == keysym) return entry.Name;
  }
  const std::uint32_t character = xkb_keysym_to_utf32(keysym);
  const bool printable = character >= 0x20 && !(character >= 0x7F && character < 0xA0);
  std::array<char, 64> buffer{};
  if (printable) {
    // Like the names Windows gives: the character in upper case where it has
    // one. Some library versions give an upper case without a character (for ß).
    if (xkb_keysym_to_utf8(xkb_keysym_to_upper(keysym), buffer.data(), buffer.size()) > 0) return buffer.data();
    if (xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size()) > 0) return buffer.data();
  }
  if (xkb_keysym_get_name(keysym, buffer.data(), buffer.size()) > 0) return buffer.data();
  return {};
}

std::string KeyName(const TKeyboard& keyboard, const std::vector<std::uint32_t>& keyCodes) {
  if (keyCodes.empty()) return {};
  const TKeyLevels* key = KeyOf(keyboard, keyCodes.front());
  if (!key || key->Levels.empty() || key->Levels.front().empty()) return {};
  return KeysymText(key->Levels.front().front());
}

// The keymap is read once, when the layout is made; a name is worked out from
// it when first asked for, since a run seldom needs all of them.
class TX11KeyboardLayout final : public IKeyboardLayout {
 public:
  TX11KeyboardLayout() {
    FKeyboard = KeyboardOfDisplay();
    if (!FKeyboard.Read) FKeyboard = DefaultKeyboard();
    FKeysyms = IndexOf(FKeyboard);
  }

  std::string SystemKeyName(int keyCode) override {
    if (keyCode < 0 || keyCode >= static_cast<int>(FNames.size())) return {};
    std::optional<std::string>& name = FNames[static_cast<std::size_t>(keyCode)];
    if (!name) name = KeyName(FKeyboard, KeyCodesOf(keyCode));
    return *name;
  }

  int VirtualKeyOfKeyCode(std::uint32_t keyCode) override {
    if (!FVirtualKeys) {
      FVirtualKeys.emplace();
      // The lowest virtual key wins a key code that several stand for.
      for (int code = 0; code < static_cast<int>(FNames.size()); ++code) {
        for (const std::uint32_t key : KeyCodesOf(code)) FVirtualKeys->emplace(key, code);
      }
    }
    const auto found = FVirtualKeys->find(keyCode);
    return found == FVirtualKeys->end() ? 0 : found->second;
  }

 private:
  std::vector<std::uint32_t> KeyCodesOf(int virtualKey) const {
    if (!FKeyboard.Read) return {};
    TKeyboardQuery query;
    query.KeyCodesOf = [this](std::uint32_t keysym) { return FKeysyms.KeyCodesOf(keysym); };
    query.HasKey = [this](std::uint32_t keyCode) { return KeyOf(FKeyboard, keyCode) != nullptr; };
    return X11KeyCodes(virtualKey, query);
  }

  TKeyboard FKeyboard;
  TKeysymIndex FKeysyms;
  std::array<std::optional<std::string>, 256> FNames;
  std::optional<std::map<std::uint32_t, int>> FVirtualKeys;
};

}  // namespace

std::unique_ptr<IKeyboardLayout> CreateX11KeyboardLayout() { return std::make_unique<TX11KeyboardLayout>(); }

}  // namespace x11

IKeyboardLayout& NativeKeyboardLayout() {
  static const std::unique_ptr<IKeyboardLayout> layout = x11::CreateX11KeyboardLayout();
  return *layout;
}

}  // namespace qv::platform
