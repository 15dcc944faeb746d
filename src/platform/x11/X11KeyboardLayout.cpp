#include "platform/x11/X11KeyboardLayout.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/x11/VirtualKeyMap.h"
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

struct TKeyboard {
  // Kept open as long as the keyboard is: closing an X server's only
  // connection resets the server, and the connection of the probe, which
  // usually comes next in a run, would wait for that.
  TXcbConnection Connection;
  TKeymap Keymap;
  TState State;
};

TKeyboard KeyboardOfDisplay(xkb_context* context) {
  int screen = 0;
  std::string failure;
  TKeyboard keyboard;
  keyboard.Connection = ConnectToDisplay(screen, failure);
  xcb_connection_t* connection = keyboard.Connection.get();
  if (!connection) return {};
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    return {};
  }
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return {};
  keyboard.Keymap.reset(xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (keyboard.Keymap) keyboard.State.reset(xkb_x11_state_new_from_device(keyboard.Keymap.get(), connection, device));
  return keyboard;
}

// Without a desktop the names still follow the most common keyboard.
TKeyboard DefaultKeyboard(xkb_context* context) {
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  TKeyboard keyboard;
  keyboard.Keymap.reset(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (keyboard.Keymap) keyboard.State.reset(xkb_state_new(keyboard.Keymap.get()));
  return keyboard;
}

// The keysyms a key carries at one level of the layout active for it.
std::span<const xkb_keysym_t> SymsAtLevel(const TKeyboard& keyboard, xkb_keycode_t key, xkb_level_index_t level) {
  const xkb_layout_index_t layout = xkb_state_key_get_layout(keyboard.State.get(), key);
  if (layout == XKB_LAYOUT_INVALID) return {};
  const xkb_keysym_t* syms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keyboard.Keymap.get(), key, layout, level, &syms);
  return count > 0 ? std::span<const xkb_keysym_t>(syms, static_cast<std::size_t>(count))
                   : std::span<const xkb_keysym_t>();
}

// Every keysym of every key, at each level of the layout active for the key.
TKeysymIndex IndexOf(const TKeyboard& keyboard) {
  xkb_keymap* keymap = keyboard.Keymap.get();
  TKeysymIndex index;
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
    const xkb_layout_index_t layout = xkb_state_key_get_layout(keyboard.State.get(), key);
    if (layout == XKB_LAYOUT_INVALID) continue;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      for (const xkb_keysym_t keysym : SymsAtLevel(keyboard, key, level)) index.Add(keysym, key);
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
  const std::span<const xkb_keysym_t> syms = SymsAtLevel(keyboard, keyCodes.front(), 0);
  return syms.empty() ? std::string() : KeysymText(syms.front());
}

// The keymap is read once, when the layout is made; a name is worked out from
// it when first asked for, since a run seldom needs all of them.
class TX11KeyboardLayout final : public IKeyboardLayout {
 public:
  TX11KeyboardLayout() {
    // Names must not depend on XKB_DEFAULT_* of whoever starts the program.
    const TContext context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return;
    // Servers' keymaps often name keysyms this library does not know; that is no news for the user.
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    FKeyboard = KeyboardOfDisplay(context.get());
    if (!FKeyboard.State) FKeyboard = DefaultKeyboard(context.get());
    if (FKeyboard.State) FKeysyms = IndexOf(FKeyboard);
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
    if (!FKeyboard.State) return {};
    xkb_keymap* keymap = FKeyboard.Keymap.get();
    TKeyboardQuery query;
    query.KeyCodesOf = [this](std::uint32_t keysym) { return FKeysyms.KeyCodesOf(keysym); };
    query.HasKey = [keymap](std::uint32_t keyCode) {
      return keyCode >= xkb_keymap_min_keycode(keymap) && keyCode <= xkb_keymap_max_keycode(keymap) &&
             xkb_keymap_num_layouts_for_key(keymap, keyCode) > 0;
    };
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
