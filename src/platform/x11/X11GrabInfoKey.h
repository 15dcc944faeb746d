#pragma once
// Asks the X server to write its list of passive grabs to its log. The XKB
// compatibility map binds the keysym XF86LogGrabInfo to that action, so a press
// of a key carrying it does: where no key carries it, a spare key code gets it
// for the moment of the press and loses it again at once. Every client hears
// of both keyboard changes, and many take their grabs again (mutter and muffin
// let go of all of theirs and grab them anew), so this is done only when the
// user asks for it, and never while a run probes.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform::x11 {

inline constexpr std::uint32_t LogGrabInfoKeysym = 0x1008FE25;  // XF86XK_LogGrabInfo

// The key that asks for the list, for as long as the object lives: a key that
// carries the keysym already, or a spare key code that carries it until the
// object goes. `keyCodesWithKeysym` are the keys that carry the keysym now.
class TLogGrabInfoKey {
 public:
  TLogGrabInfoKey(xcb_connection_t* connection, const std::vector<std::uint32_t>& keyCodesWithKeysym);
  ~TLogGrabInfoKey();
  TLogGrabInfoKey(const TLogGrabInfoKey&) = delete;
  TLogGrabInfoKey& operator=(const TLogGrabInfoKey&) = delete;

  // Empty when the key is there; else one line saying why there is none.
  const std::string& Failure() const { return FFailure; }
  // Presses and releases the key through XTEST and waits until the server has
  // handled the press. Empty on success; else one line saying why it could not.
  std::string Press();

 private:
  xcb_connection_t* FConnection;
  xcb_keycode_t FKey = 0;
  bool FMapped = false;
  std::string FFailure;
};

}  // namespace qv::platform::x11
