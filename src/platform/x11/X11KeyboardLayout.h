#pragma once
// Key names from the keyboard of the X display: its XKB map, with the keysyms
// named through xkbcommon.

#include <memory>

#include "platform/KeyboardLayout.h"

namespace qv::platform::x11 {

// Reads the keymap of $DISPLAY's core keyboard now (or, with no display, the
// default US keymap) and names keys from it; later layout changes are not seen.
// The connection to the display stays open while the layout lives.
std::unique_ptr<IKeyboardLayout> CreateX11KeyboardLayout();

}  // namespace qv::platform::x11
