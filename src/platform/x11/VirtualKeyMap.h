#pragma once
// Windows virtual-key codes are the key identity everywhere in the program; on
// X11 each one stands for a key of the current keyboard. Most are found by the
// keysym they produce; the layout-dependent punctuation codes stand for a key
// position instead, so the active layout decides what they carry, as on Windows.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace qv::platform::x11 {

struct TVirtualKeyMapping {
  int VirtualKey = 0;
  // Either a keysym carried by the key (at any level) or the key's position on
  // a US keyboard as an evdev key code; the other one is 0.
  std::uint32_t Keysym = 0;
  std::uint16_t EvdevCode = 0;
};

// The mapping of a virtual-key code; nullptr for a code without one.
const TVirtualKeyMapping* FindVirtualKey(int virtualKey);

// Every evdev/xkb server (Xvfb included) numbers its keys as evdev code + 8.
constexpr std::uint32_t EvdevToX11KeyCode(std::uint16_t evdevCode) { return evdevCode + 8u; }

// How the caller's keyboard description answers the two questions of a look-up.
struct TKeyboardQuery {
  // Key codes that carry the keysym, in any order, duplicates allowed.
  std::function<std::vector<std::uint32_t>(std::uint32_t keysym)> KeyCodesOf;
  // Whether the keyboard has a key with this code.
  std::function<bool(std::uint32_t keyCode)> HasKey;
};

// Which keys carry each keysym, gathered in one pass over a keyboard: a
// look-up then walks no keymap (a run looks up every key of its groups, and a
// walk visits every level of every key).
class TKeysymIndex {
 public:
  // The key carries the keysym at some level; NoSymbol is left out.
  void Add(std::uint32_t keysym, std::uint32_t keyCode);
  // The keys that carry the keysym, as TKeyboardQuery::KeyCodesOf answers.
  std::vector<std::uint32_t> KeyCodesOf(std::uint32_t keysym) const;

 private:
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> FKeyCodes;
};

// The X key codes standing for a virtual-key code on this keyboard, ascending
// and without duplicates; empty when it has no mapping or no key here.
std::vector<std::uint32_t> X11KeyCodes(int virtualKey, const TKeyboardQuery& keyboard);

}  // namespace qv::platform::x11
