#pragma once
// The X server's own list of passive grabs. Asked for by a press of the
// XF86LogGrabInfo key, the server writes every passive grab into its log, each
// client's under a line with the client's process id and command:
//
//   Printing all currently registered grabs
//     Printing all registered grabs of client pid 4711 xbindkeys -n
//     grab 0x40200002 (core), type 'KeyPress' on window 0x50d
//       detail 28 (mask 0), modifiersDetail 12 (mask 0)
//       ...
//   End list of registered passive grabs
//
// Xorg puts a time stamp before each line of its log file ("[  1234.567] ");
// Xvfb and Xwayland write the same lines to their standard error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform::x11 {

// One passive key grab of the list.
struct TLoggedKeyGrab {
  // The grabbing client's process id; 0 when the server did not know it.
  long Pid = 0;
  // Its command line as the server wrote it; empty when it knew none.
  std::string Command;
  // The key; 0 grabs every key.
  std::uint32_t KeyCode = 0;
  // The modifier mask of the grab, core bits (Shift 0x1 ... Mod5 0x80).
  std::uint32_t Modifiers = 0;
  // Grabbed under AnyModifier: the key with whatever modifiers.
  bool AnyModifier = false;
};

// The key grabs of the last complete list in the text, in the order written;
// nullopt when the text holds no complete list (the server has not finished
// writing it, or never wrote one). Pointer and button grabs are left out.
std::optional<std::vector<TLoggedKeyGrab>> ParseServerGrabList(std::string_view text);

}  // namespace qv::platform::x11
