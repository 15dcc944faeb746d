// The yardstick of startup_bench: a program that probes a full run's 2000
// combinations (every chord with every key of every group) the plain way, one
// grab per round trip. Each grab waits for the server's answer before the next
// one is sent, and a granted grab is released at once. It makes one grab per
// combination, under its modifiers alone (the probe also tries every lock
// modifier variant), with Alt on Mod1 and Win on Mod4 as a plain keyboard has
// them, and skips a combination whose key this keyboard lacks.
//
//   round_trip_grabs
//
// Prints "COMBINATIONS combinations, GRABS grabs, HELD held".

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "model/QVdecl.h"
#include "model/clsGroupListing.h"
#include "platform/KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"

int main() {
  using namespace qv;
  int screen = 0;
  std::string failure;
  const platform::x11::TXcbConnection connection = platform::x11::ConnectToDisplay(screen, failure);
  if (!connection) {
    std::cerr << "round_trip_grabs: " << failure << '\n';
    return 3;
  }
  const xcb_window_t root = platform::x11::RootWindow(connection.get(), screen);

  // The lowest X key code of each virtual key, as the active layout places it.
  std::map<int, xcb_keycode_t> keyCodes;
  for (unsigned keyCode = 255; keyCode >= 8; --keyCode) {
    const int virtualKey = platform::KeyboardLayout().VirtualKeyOfKeyCode(keyCode);
    if (virtualKey != 0) keyCodes[virtualKey] = static_cast<xcb_keycode_t>(keyCode);
  }

  int combinations = 0;
  int grabs = 0;
  int held = 0;
  const TGroupListing& listing = GroupListing();
  for (const TKeyGroup group : AllKeyGroups) {
    for (const TModChord chord : AllModChords) {
      const TModKeys keys = ModChordToModKeys(chord);
      std::uint16_t mask = 0;
      if (keys.Contains(mkShift)) mask |= XCB_MOD_MASK_SHIFT;
      if (keys.Contains(mkCtrl)) mask |= XCB_MOD_MASK_CONTROL;
      if (keys.Contains(mkAlt)) mask |= XCB_MOD_MASK_1;
      if (keys.Contains(mkWin)) mask |= XCB_MOD_MASK_4;
      for (const int virtualKey : listing.KeyList(group)) {
        ++combinations;
        const auto key = keyCodes.find(virtualKey);
        if (key == keyCodes.end()) continue;
        ++grabs;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection.get(), 1, root, mask, key->second,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection.get(), cookie)) {
          ++held;
          std::free(error);
        } else {
          xcb_ungrab_key(connection.get(), key->second, root, mask);
        }
      }
    }
  }
  // The last releases are done before the answer counts.
  std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
  if (xcb_connection_has_error(connection.get())) {
    std::cerr << "round_trip_grabs: lost the connection to the X display\n";
    return 3;
  }
  std::cout << combinations << " combinations, " << grabs << " grabs, " << held << " held\n";
  return 0;
}
