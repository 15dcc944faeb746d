#pragma once
// XInput 2 passive key grabs on the root window: how the window managers of
// GNOME (mutter), Cinnamon (muffin) and Budgie take their key bindings. The X
// server never lets a core grab and an XInput 2 grab conflict, in either
// direction, so the probe tries each combination both ways. Its XInput 2
// grabs are for all devices at once, which the server compares with a grab of
// any other client on any device: a master keyboard, all of them, or one
// slave keyboard.

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qv::platform::x11 {

// Every key code (XIAnyKeycode) and every modifier state (XIAnyModifier).
inline constexpr std::uint8_t XInput2AnyKey = 0;
inline constexpr std::uint32_t XInput2AnyModifier = XCB_INPUT_MODIFIER_MASK_ANY;

class TXInput2KeyGrabs {
 public:
  using TCookie = xcb_input_xi_passive_grab_device_cookie_t;

  // Asks the server for XInput 2.0: one round trip, unless it has no XInput
  // extension at all (the caller has prefetched the extension's data).
  TXInput2KeyGrabs(xcb_connection_t* connection, xcb_window_t root);

  // False where the server has no XInput 2.0: then no client can hold an
  // XInput 2 grab, and Send must not be called.
  bool Available() const { return FAvailable; }

  // Sends one passive grab of the key code (or XInput2AnyKey) under each
  // modifier set (core modifier bits, or XInput2AnyModifier), followed at
  // once by the release of every XInput 2 key grab of ours on that key (on
  // every key for XInput2AnyKey): a release only ever removes grabs of this
  // client, so it is harmless for the sets the server refused, and the server
  // never holds more than one request's worth of ours. Nothing is waited for.
  TCookie Send(std::uint8_t keyCode, std::span<const std::uint32_t> modifiers);

  // The modifier sets of that request that the server refused: another client
  // holds them. Any refusal counts, and a request the server rejected as a
  // whole refuses every set it carried.
  std::vector<std::uint32_t> Refused(TCookie cookie, std::span<const std::uint32_t> sent);

 private:
  xcb_connection_t* FConnection;
  xcb_window_t FRoot;
  bool FAvailable = false;
};

}  // namespace qv::platform::x11
