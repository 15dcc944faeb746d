#pragma once
// Asks the X server to write its list of passive grabs to its log. The XKB
// compatibility map binds the keysym XF86LogGrabInfo to that action, so a press
// of a key carrying it does: where no key carries it, a spare key code gets it
// for the moment of the press and loses it again at once. Every client hears
// of both keyboard changes, and many take their grabs again, so this is done
// only when the user asks for it, and never while a run probes.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform::x11 {

inline constexpr std::uint32_t LogGrabInfoKeysym = 0x1008FE25;  // XF86XK_LogGrabInfo

// Presses and releases the key through XTEST and waits until the server has
// handled the press. `keyCodesWithKeysym` are the keys that carry the keysym
// now. Empty on success; else one line saying why it could not.
std::string PressLogGrabInfoKey(xcb_connection_t* connection, const std::vector<std::uint32_t>& keyCodesWithKeysym);

}  // namespace qv::platform::x11
