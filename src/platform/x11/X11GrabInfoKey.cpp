#include "platform/x11/X11GrabInfoKey.h"

#include <xcb/xtest.h>

#include <optional>

#include "platform/x11/XcbConnection.h"

namespace qv::platform::x11 {

namespace {

// A key code that carries no keysym at all; nullopt when every one does.
std::optional<xcb_keycode_t> SpareKeyCode(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - first + 1;
  const TReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
  if (!mapping) return std::nullopt;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perKey = mapping->keysyms_per_keycode;
  // From the top: the low codes are the keys of a real keyboard.
  for (int key = count - 1; key >= 0; --key) {
    bool empty = true;
    for (int column = 0; column < perKey && empty; ++column) empty = keysyms[key * perKey + column] == 0;
    if (empty) return static_cast<xcb_keycode_t>(first + key);
  }
  return std::nullopt;
}

bool SetKeysym(xcb_connection_t* connection, xcb_keycode_t keyCode, xcb_keysym_t keysym) {
  const TReply<xcb_generic_error_t> error(
      xcb_request_check(connection, xcb_change_keyboard_mapping_checked(connection, 1, keyCode, 1, &keysym)));
  return !error;
}

// One round trip: the server has handled every request sent before, the
// input those requests made included.
void RoundTrip(xcb_connection_t* connection) {
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

TLogGrabInfoKey::TLogGrabInfoKey(xcb_connection_t* connection, const std::vector<std::uint32_t>& keyCodesWithKeysym)
    : FConnection(connection) {
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
  if (!xtest || !xtest->present) {
    FFailure = "the X server has no XTEST extension to press the key that lists its grabs";
  } else if (!keyCodesWithKeysym.empty()) {
    FKey = static_cast<xcb_keycode_t>(keyCodesWithKeysym.front());
  } else if (const std::optional<xcb_keycode_t> spare = SpareKeyCode(connection); !spare) {
    FFailure = "the keyboard has no spare key for the key that lists the X server's grabs";
  } else if (!SetKeysym(connection, *spare, LogGrabInfoKeysym)) {
    FFailure = "the X server refused a change of the keyboard map";
  } else {
    FKey = *spare;
    FMapped = true;
  }
}

TLogGrabInfoKey::~TLogGrabInfoKey() {
  if (FMapped) SetKeysym(FConnection, FKey, 0);
}

std::string TLogGrabInfoKey::Press() {
  if (!FFailure.empty()) return FFailure;
  xcb_test_fake_input(FConnection, XCB_KEY_PRESS, FKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(FConnection, XCB_KEY_RELEASE, FKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  RoundTrip(FConnection);
  if (xcb_connection_has_error(FConnection)) return "lost the connection to the X display";
  return {};
}

}  // namespace qv::platform::x11
