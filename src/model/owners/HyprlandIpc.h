#pragma once
// Hyprland's request socket, as far as the owner index asks it: where the
// socket of an instance is, one request per connection ("j/binds": the flag
// j asks for JSON) answered with a reply that ends where Hyprland closes the
// connection, the readers of the three replies it needs, and the bindings of
// the active submap as the owner index takes them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/OwnerIndex.h"
#include "model/owners/OwnerParsers.h"

namespace qv::owners {

inline constexpr const char* HyprlandSource = "Hyprland IPC";
inline constexpr const char* HyprlandHolder = "Hyprland";
// A reply longer than this is refused; real lists of binds are a few kilobytes.
inline constexpr std::size_t MaxHyprlandReply = std::size_t{4} << 20;
// For all the requests together: a compositor that does not answer costs no more.
inline constexpr std::chrono::milliseconds HyprlandIpcTimeout{500};

// The request socket of the instance, in the order to try: under the runtime
// folder (Hyprland 0.40 and later), then under /tmp/hypr (before 0.40).
std::vector<std::string> HyprlandSocketPaths(const std::string& runtimeFolder, const std::string& signature);

struct THyprlandReply {
  std::string Payload;
  // Why there is no reply, in words for a note; empty when there is one.
  std::string Problem;
};

// Sends the request over a connection of its own and reads the reply to the
// connection's end, all before the deadline.
THyprlandReply HyprlandRequest(const std::string& socket, std::string_view request,
                               std::chrono::steady_clock::time_point deadline);

// One entry of the "binds" reply.
struct THyprlandBind {
  std::uint32_t ModMask = 0;  // Shift 1, Caps 2, Ctrl 4, Alt 8, Mod2 16, Mod3 32, Super 64, Mod5 128
  std::string Submap;         // empty for the default submap
  bool EverySubmap = false;   // "submap_universal": bound in every submap
  std::string Key;            // as the configuration names it: "Q", "RETURN", "mouse:272"
  std::uint32_t KeyCode = 0;  // an X key code, where the bind names the key by its code
  bool Mouse = false;         // bindm: a mouse button drags
  bool CatchAll = false;      // a submap's catch-all
  std::string Dispatcher;
  std::string Argument;
  std::string Description;  // bindd's
};

struct THyprlandBinds {
  std::vector<THyprlandBind> Binds;
  // Entries of the list that are no bind (no object, no key, no modifier mask).
  std::size_t Unreadable = 0;
  std::string Problem;
};

// The "j/binds" reply: a list of objects with "modmask", "submap", "key",
// "keycode", "mouse", "catch_all", "dispatcher", "arg" and, from 0.41,
// "description" and "submap_universal".
THyprlandBinds ParseHyprlandBinds(std::string_view json);

struct THyprlandSubmap {
  std::string Name;  // empty for the default submap
  std::string Problem;
};

// The "j/submap" reply (Hyprland 0.44 and later): the active submap's name as
// a JSON string, "default" for the default one.
THyprlandSubmap ParseHyprlandSubmap(std::string_view json);

struct THyprlandGlobalShortcuts {
  // What programs registered through the portal: "appid:id" and its description.
  std::vector<std::pair<std::string, std::string>> Shortcuts;
  std::string Problem;
};

// The "j/globalshortcuts" reply: [{"name": "appid:id", "description": ...}].
THyprlandGlobalShortcuts ParseHyprlandGlobalShortcuts(std::string_view json);

// The binds that are on now: those of the active submap and those bound in
// every submap, held by Hyprland; what a "global" bind starts is named by the
// shortcut that a program registered. Mouse buttons, catch-alls and keys the
// probe does not test give notes.
TOwnerReading ReadHyprlandBinds(const std::vector<THyprlandBind>& binds, const std::string& activeSubmap,
                                const THyprlandGlobalShortcuts& registered, const TKeyCodeMap& keyCodes);

}  // namespace qv::owners
