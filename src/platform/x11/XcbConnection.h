#pragma once
// The connection to the X display named by $DISPLAY, closed with its owner.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qv::platform::x11 {

struct TXcbDisconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using TXcbConnection = std::unique_ptr<xcb_connection_t, TXcbDisconnect>;

// A reply (or an error) from the server, which XCB hands over to be freed.
struct TXcbFree {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using TReply = std::unique_ptr<T, TXcbFree>;

// A working connection and its default screen, or null with `failure` set to
// one line for the user.
inline TXcbConnection ConnectToDisplay(int& screen, std::string& failure) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    failure = "no X display: DISPLAY is not set";
    return nullptr;
  }
  TXcbConnection connection(xcb_connect(display, &screen));
  // A bare server resets itself when its last client leaves, and drops the
  // connections that arrive meanwhile; a second attempt waits until it is ready.
  if (xcb_connection_has_error(connection.get())) connection.reset(xcb_connect(display, &screen));
  // xcb_connect never returns null; a failed connection is an object in error.
  if (xcb_connection_has_error(connection.get())) {
    failure = "cannot open the X display \"" + std::string(display) + "\"";
    return nullptr;
  }
  return connection;
}

// The root window of a screen (the default one when `screen` is out of range).
inline xcb_window_t RootWindow(xcb_connection_t* connection, int screen) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  const xcb_window_t first = it.data->root;
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (i == screen) return it.data->root;
  }
  return first;
}

}  // namespace qv::platform::x11
