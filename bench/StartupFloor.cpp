// The least a run of quorvel-cli can cost: a program that loads the same
// shared libraries (the C++ runtime among them), linked with the same flags,
// and does nothing. startup_bench times it beside the command line, which
// shows how much of a run is the start of a process on the machine at hand.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <exception>

#include "platform/x11/XcbXkb.h"

int main(int argc, char**) {
  // One symbol of each library, so that a linker that drops unused libraries
  // keeps them all; nothing is called, and nothing is printed unless asked for.
  if (argc > 1) {
    std::printf("%p %p %p %p %p\n", reinterpret_cast<void*>(&xcb_connect),
                reinterpret_cast<void*>(&xcb_key_symbols_alloc), static_cast<void*>(&xcb_xkb_id),
                reinterpret_cast<void*>(&xkb_keysym_to_utf32), reinterpret_cast<void*>(&std::get_terminate));
  }
  return 0;
}
