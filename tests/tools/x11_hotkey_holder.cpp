// Holds global hotkeys on the X display named by $DISPLAY, the way a desktop
// program does (passive key grabs on the root window), until it is killed or
// its standard input (when that is a pipe or a terminal) is closed.
//
//   x11_hotkey_holder [--try] [--skip-missing] [--window CLASS] [--xi2 DEVICE | --core] MODIFIERS:KEY...
//
// MODIFIERS: "+"-separated words: none, shift, lock (or caps), ctrl, alt, win
// (or super), num (or numlock), scroll, mod1 to mod5, any (AnyModifier), a
// number (decimal or 0x hex), and locks, which grabs the combination under
// every subset of the lock modifiers as well. KEY: a keysym name (F12, t,
// KP_1, semicolon), a keysym value (0xffc9) or a key code (#47). A keysym is
// grabbed on every key that carries it. --skip-missing passes over a key or
// modifier this keyboard lacks instead of failing. --window maps a top-level
// window whose WM_CLASS is "x11_hotkey_holder", CLASS, as a program with a
// window of its own has (once a window manager, if one runs, has framed it).
// --xi2 DEVICE makes the combinations after it XInput 2 passive key grabs
// instead, as GNOME's window manager takes its bindings, for DEVICE: all
// (XIAllDevices), masters (XIAllMasterDevices), keyboard (the virtual core
// keyboard), slave (the first slave keyboard) or a device id; there "any" is
// XIAnyModifier. --core goes back to core grabs for the combinations after it.
//
// Prints "ready" once every grab was granted; exits 1 with a message if one
// was refused. Then prints "pressed KEYCODE" for each press a grab brings. With --try it holds nothing: it tries each
// argument's grabs, prints "held ARG" for an argument of which another client holds a grab and "free ARG" for the
// others, one line each in the order given, lets go of what it got and exits 0.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TModifierBits {
  std::uint16_t Alt = 0, Win = 0, NumLock = 0, ScrollLock = 0;
};

// The device of a core grab: no XInput 2 device id is negative.
constexpr int CoreGrab = -1;

struct TGrab {
  std::string Arg;
  xcb_keycode_t KeyCode;
  std::uint32_t Mask;
  int Device = CoreGrab;  // or the XInput 2 device
};

TModifierBits ReadModifierBits(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  TModifierBits bits;
  xcb_get_modifier_mapping_reply_t* reply =
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
  if (!reply) return bits;
  const xcb_keycode_t* keyCodes = xcb_get_modifier_mapping_keycodes(reply);
  std::uint16_t meta = 0, hyper = 0;
  for (int modifier = 7; modifier >= 3; --modifier) {
    const auto mask = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < reply->keycodes_per_modifier; ++i) {
      const xcb_keycode_t keyCode = keyCodes[modifier * reply->keycodes_per_modifier + i];
      for (int column = 0; keyCode != 0 && column < 8; ++column) {
        char name[64] = "";
        xkb_keysym_get_name(xcb_key_symbols_get_keysym(symbols, keyCode, column), name, sizeof name);
        const std::string keysym = name;
        if (keysym == "Alt_L" || keysym == "Alt_R") bits.Alt = mask;
        if (keysym == "Meta_L" || keysym == "Meta_R") meta = mask;
        if (keysym == "Super_L" || keysym == "Super_R") bits.Win = mask;
        if (keysym == "Hyper_L" || keysym == "Hyper_R") hyper = mask;
        if (keysym == "Num_Lock") bits.NumLock = mask;
        if (keysym == "Scroll_Lock") bits.ScrollLock = mask;
      }
    }
  }
  if (!bits.Alt) bits.Alt = meta;
  if (!bits.Win) bits.Win = hyper;
  std::free(reply);
  return bits;
}

// The mask of one modifier word; nullopt for an unknown word, 0 for a modifier
// this server does not have.
std::optional<std::uint32_t> ModifierMask(const std::string& word, const TModifierBits& bits, bool xinput2) {
  if (word == "none" || word.empty()) return 0;
  if (word == "shift") return XCB_MOD_MASK_SHIFT;
  if (word == "lock" || word == "caps") return XCB_MOD_MASK_LOCK;
  if (word == "ctrl" || word == "control") return XCB_MOD_MASK_CONTROL;
  if (word == "alt") return bits.Alt;
  if (word == "win" || word == "super") return bits.Win;
  if (word == "num" || word == "numlock") return bits.NumLock;
  if (word == "scroll") return bits.ScrollLock;
  if (word == "any") return xinput2 ? std::uint32_t(XCB_INPUT_MODIFIER_MASK_ANY) : std::uint32_t(XCB_MOD_MASK_ANY);
  if (word.size() == 4 && word.compare(0, 3, "mod") == 0 && word[3] >= '1' && word[3] <= '5') {
    return static_cast<std::uint16_t>(XCB_MOD_MASK_1 << (word[3] - '1'));
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(word.c_str(), &end, 0);
  if (*end == '\0' && value <= (xinput2 ? 0xFFFFFFFFul : 0xFFFFul)) return static_cast<std::uint32_t>(value);
  return std::nullopt;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "x11_hotkey_holder: %s\n", message.c_str());
  std::exit(1);
}

std::vector<xcb_keycode_t> KeyCodes(const std::string& key, xcb_key_symbols_t* symbols) {
  std::vector<xcb_keycode_t> keyCodes;
  if (!key.empty() && key[0] == '#') {
    keyCodes.push_back(static_cast<xcb_keycode_t>(std::strtoul(key.c_str() + 1, nullptr, 10)));
    return keyCodes;
  }
  xkb_keysym_t keysym = XKB_KEY_NoSymbol;
  if (key.size() > 2 && key.compare(0, 2, "0x") == 0) {
    keysym = static_cast<xkb_keysym_t>(std::strtoul(key.c_str(), nullptr, 16));
  } else {
    keysym = xkb_keysym_from_name(key.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) keysym = xkb_keysym_from_name(key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
  }
  if (keysym == XKB_KEY_NoSymbol) Fail("unknown key \"" + key + "\"");
  xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
  for (xcb_keycode_t* code = found; code && *code != 0; ++code) keyCodes.push_back(*code);
  std::free(found);
  std::sort(keyCodes.begin(), keyCodes.end());
  keyCodes.erase(std::unique(keyCodes.begin(), keyCodes.end()), keyCodes.end());
  return keyCodes;
}

// The grabs of one MODIFIERS:KEY argument.
std::vector<TGrab> GrabsOf(const std::string& arg, const TModifierBits& bits, xcb_key_symbols_t* symbols,
                           bool skipMissing, int device) {
  const std::size_t colon = arg.rfind(':');
  if (colon == std::string::npos) Fail("expected MODIFIERS:KEY, got \"" + arg + "\"");
  std::uint32_t mask = 0;
  bool withLocks = false;
  const std::string modifiers = arg.substr(0, colon);
  for (std::size_t start = 0; start <= modifiers.size();) {
    std::size_t end = modifiers.find('+', start);
    if (end == std::string::npos) end = modifiers.size();
    const std::string word = modifiers.substr(start, end - start);
    start = end + 1;
    if (word == "locks") {
      withLocks = true;
      continue;
    }
    const std::optional<std::uint32_t> bit = ModifierMask(word, bits, device != CoreGrab);
    if (!bit) Fail("unknown modifier \"" + word + "\" in \"" + arg + "\"");
    const bool movable =
        word == "alt" || word == "win" || word == "super" || word == "num" || word == "numlock" || word == "scroll";
    if (movable && *bit == 0) {
      if (skipMissing) return {};
      Fail("this keyboard has no " + word + " modifier");
    }
    mask |= *bit;
  }
  const std::vector<xcb_keycode_t> keyCodes = KeyCodes(arg.substr(colon + 1), symbols);
  if (keyCodes.empty()) {
    if (skipMissing) return {};
    Fail("no key of this keyboard carries \"" + arg.substr(colon + 1) + "\"");
  }
  std::vector<std::uint32_t> variants{mask};
  if (withLocks) {
    for (const std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), bits.NumLock, bits.ScrollLock}) {
      if (lock == 0 || (lock & mask) != 0) continue;
      const std::size_t count = variants.size();
      for (std::size_t i = 0; i < count; ++i) variants.push_back(variants[i] | lock);
    }
  }
  std::vector<TGrab> grabs;
  for (const xcb_keycode_t keyCode : keyCodes) {
    for (const std::uint32_t variant : variants) grabs.push_back({arg, keyCode, variant, device});
  }
  return grabs;
}

// The XInput 2 device of a --xi2 word. Asks for XInput 2.0 first, as a
// client of it must.
int XInput2Device(xcb_connection_t* connection, const std::string& word) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
  if (!extension || !extension->present) Fail("the X server has no XInput extension");
  xcb_input_xi_query_version_reply_t* version =
      xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr);
  const bool xinput2 = version && version->major_version >= 2;
  std::free(version);
  if (!xinput2) Fail("the X server has no XInput 2");
  if (word == "all") return XCB_INPUT_DEVICE_ALL;
  if (word == "masters") return XCB_INPUT_DEVICE_ALL_MASTER;
  if (word != "keyboard" && word != "slave") {
    char* end = nullptr;
    const unsigned long id = std::strtoul(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || id > 0xFFFF) Fail("unknown device \"" + word + "\"");
    return static_cast<int>(id);
  }
  const std::uint16_t type =
      word == "keyboard" ? XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD : XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD;
  xcb_input_xi_query_device_reply_t* devices =
      xcb_input_xi_query_device_reply(connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr);
  int found = -1;
  for (xcb_input_xi_device_info_iterator_t it = xcb_input_xi_query_device_infos_iterator(devices);
       devices && it.rem > 0 && found < 0; xcb_input_xi_device_info_next(&it)) {
    if (it.data->type != type) continue;
    found = it.data->deviceid;
    const std::string name(xcb_input_xi_device_info_name(it.data),
                           static_cast<std::size_t>(xcb_input_xi_device_info_name_length(it.data)));
    std::fprintf(stderr, "x11_hotkey_holder: XInput 2 grabs on device %d, \"%s\"\n", found, name.c_str());
  }
  std::free(devices);
  if (found < 0) Fail("the X server has no " + word + " device");
  return found;
}

// Maps a window with the class and waits until it is shown: with a window
// manager, that is after the manager has put it into its frame.
void MapWindowWithClass(xcb_connection_t* connection, const xcb_screen_t* screen, const std::string& windowClass) {
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 120, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  const std::string instanceAndClass = std::string("x11_hotkey_holder") + '\0' + windowClass + '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(instanceAndClass.size()), instanceAndClass.data());
  xcb_map_window(connection, window);
  xcb_flush(connection);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
    std::free(event);
    if (mapped) return;
  }
  Fail("lost the connection to the X display");
}

// The key of a press that one of the grabs brought: a core KeyPress, or an
// XInput 2 KeyPress in a generic event.
std::optional<xcb_keycode_t> PressedKey(xcb_connection_t* connection, const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == XCB_KEY_PRESS) return reinterpret_cast<const xcb_key_press_event_t*>(event)->detail;
  if (type != XCB_GE_GENERIC) return std::nullopt;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
  if (!xinput || generic->extension != xinput->major_opcode || generic->event_type != XCB_INPUT_KEY_PRESS) {
    return std::nullopt;
  }
  return static_cast<xcb_keycode_t>(reinterpret_cast<const xcb_input_key_press_event_t*>(event)->detail);
}

// Standard input counts only when someone can close it: a pipe or a terminal.
bool WatchStandardInput() {
  struct stat info {};
  return fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || isatty(STDIN_FILENO));
}

}  // namespace

int main(int argc, char** argv) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(connection)) {
    const char* display = std::getenv("DISPLAY");
    Fail(std::string("cannot open the X display \"") + (display ? display : "") + "\"");
  }
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen && roots.rem > 1; ++i) xcb_screen_next(&roots);
  const xcb_window_t root = roots.data->root;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  const TModifierBits bits = ReadModifierBits(connection, symbols);

  bool skipMissing = false;
  bool tryOnly = false;
  std::optional<std::string> windowClass;
  int device = CoreGrab;
  std::vector<TGrab> grabs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--skip-missing") == 0) {
      skipMissing = true;
    } else if (std::strcmp(argv[i], "--try") == 0) {
      tryOnly = true;
    } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
      windowClass = argv[++i];
    } else if (std::strcmp(argv[i], "--xi2") == 0 && i + 1 < argc) {
      device = XInput2Device(connection, argv[++i]);
    } else if (std::strcmp(argv[i], "--core") == 0) {
      device = CoreGrab;
    } else {
      for (TGrab& grab : GrabsOf(argv[i], bits, symbols, skipMissing, device)) grabs.push_back(std::move(grab));
    }
  }
  // Key presses and releases; the mask is bytes, bit n for event type n.
  const std::uint8_t eventBits[4] = {(1u << XCB_INPUT_KEY_PRESS) | (1u << XCB_INPUT_KEY_RELEASE), 0, 0, 0};
  std::uint32_t events = 0;
  std::memcpy(&events, eventBits, sizeof events);
  std::vector<unsigned> cookies;
  cookies.reserve(grabs.size());
  for (const TGrab& grab : grabs) {
    if (grab.Device == CoreGrab) {
      cookies.push_back(xcb_grab_key_checked(connection, 1, root, static_cast<std::uint16_t>(grab.Mask), grab.KeyCode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                            .sequence);
    } else {
      cookies.push_back(xcb_input_xi_passive_grab_device(connection, XCB_CURRENT_TIME, root, XCB_NONE, grab.KeyCode,
                                                         static_cast<xcb_input_device_id_t>(grab.Device), 1, 1,
                                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                         XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_OWNER_NO_OWNER,
                                                         &events, &grab.Mask)
                            .sequence);
    }
  }
  std::vector<std::string> refused;
  for (std::size_t i = 0; i < grabs.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    unsigned status = 0;
    if (grabs[i].Device == CoreGrab) {
      error = xcb_request_check(connection, {cookies[i]});
    } else if (xcb_input_xi_passive_grab_device_reply_t* reply =
                   xcb_input_xi_passive_grab_device_reply(connection, {cookies[i]}, &error)) {
      // The reply lists the modifier sets that were refused, each with its status.
      if (reply->num_modifiers > 0) status = xcb_input_xi_passive_grab_device_modifiers(reply)[0].status;
      std::free(reply);
    }
    if ((error || status != 0) && tryOnly) {
      if (std::find(refused.begin(), refused.end(), grabs[i].Arg) == refused.end()) refused.push_back(grabs[i].Arg);
    } else if (error || status != 0) {
      char detail[160];
      std::snprintf(detail, sizeof detail, " (key code %u, modifiers 0x%x%s): X error %u", grabs[i].KeyCode,
                    grabs[i].Mask, grabs[i].Device == CoreGrab ? "" : ", XInput 2", error ? error->error_code : status);
      Fail("cannot grab \"" + grabs[i].Arg + "\"" + detail);
    }
    std::free(error);
  }
  if (xcb_connection_has_error(connection)) Fail("lost the connection to the X display");
  if (tryOnly) {
    // Each argument once, as given; the grabs it got go with the connection.
    std::vector<std::string> told;
    for (const TGrab& grab : grabs) {
      if (std::find(told.begin(), told.end(), grab.Arg) != told.end()) continue;
      told.push_back(grab.Arg);
      const bool held = std::find(refused.begin(), refused.end(), grab.Arg) != refused.end();
      std::printf("%s %s\n", held ? "held" : "free", grab.Arg.c_str());
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
    return 0;
  }
  if (windowClass) MapWindowWithClass(connection, roots.data, *windowClass);
  std::fprintf(stderr, "x11_hotkey_holder: holding %zu grabs\n", grabs.size());
  std::printf("ready\n");
  std::fflush(stdout);

  const bool watchInput = WatchStandardInput();
  for (;;) {
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, watchInput ? 2 : 1, -1) < 0) continue;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if (const std::optional<xcb_keycode_t> key = PressedKey(connection, event)) {
        std::printf("pressed %u\n", static_cast<unsigned>(*key));
        std::fflush(stdout);
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection)) break;
    if (watchInput && (fds[1].revents & (POLLIN | POLLHUP))) {
      char buffer[256];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  xcb_key_symbols_free(symbols);
  xcb_disconnect(connection);
  return 0;
}
