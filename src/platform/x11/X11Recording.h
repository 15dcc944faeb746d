#pragma once
// What other programs do with the keyboard on an X display, seen through the
// RECORD extension: a record context over all clients names, for each key
// press the server delivers (a core KeyPress, or an XInput 2 XI_KeyPress, as
// a window manager's XInput 2 grab gets it), the client it went to, and for
// each key grab and its release (GrabKey, UngrabKey, XInput 2's
// XIPassiveGrabDevice and XIPassiveUngrabDevice of key codes) the client that
// sent it; X-Resource turns a client into its process id, and the client's
// top-level windows give its window class. The bytes are read in
// RecordedProtocol.h.
// A context lives on a connection of its own and goes with it: when the
// observer or recorder ends, or the process dies, the server drops it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PressWatch.h"

namespace qv::platform::x11 {

// What the probe knows about the keyboard and the holds on it.
struct TPressDecoder {
  // The combinations a press of the key under the modifier state may stand
  // for (several where virtual keys share a key); empty for a modifier key or
  // a key without a virtual key.
  std::function<std::vector<THotkey>(std::uint8_t keyCode, std::uint16_t state)> Combinations;
  // Whether another program holds the combination.
  std::function<bool(const THotkey&)> IsHeld;
};

// A passive key grab: key code and core modifier mask.
struct TKeyGrab {
  std::uint8_t KeyCode = 0;
  std::uint16_t Mask = 0;
};

// On the display of $DISPLAY. Throws EObservationUnavailable, saying why,
// where the display has no RECORD or X-Resource or the server refuses it.
std::unique_ptr<IPressObserver> CreateX11PressObserver(TPressDecoder decoder);

// Keeps the key grabs, core and XInput 2, that clients take and release.
// `claims` gives the grabs that claim a combination; the client with the
// resource-id base `self` (the probe's connection, with its XInput 2 grabs) is
// left out. Throws EObservationUnavailable as above.
std::unique_ptr<IGrabRecorder> CreateX11GrabRecorder(std::function<std::vector<TKeyGrab>(const THotkey&)> claims,
                                                     std::uint32_t self);

}  // namespace qv::platform::x11
