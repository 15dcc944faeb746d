#pragma once
// What the active keyboard layout calls a key.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

// What a key types with AltGr on one keyboard layout: the layout's name
// ("German (Germany)") and the character.
struct TAltGrCharacter {
  std::string Layout;
  std::string Character;
};

class IKeyboardLayout {
 public:
  virtual ~IKeyboardLayout() = default;

  // The system's name of the key with this Windows virtual-key code under the
  // active layout: the character a printable key produces, a readable name for
  // the others ("Caps Lock", "Num *"); empty when the key has no name.
  virtual std::string SystemKeyName(int keyCode) = 0;
  // The Windows virtual-key code that a key code of the system's own keyboard
  // description stands for (on X11 an X key code, as configuration files of X
  // programs write them); 0 when it stands for none or the system has no such
  // codes.
  virtual int VirtualKeyOfKeyCode(std::uint32_t /*keyCode*/) { return 0; }
  // What the key types with AltGr (with Shift where asked) on each keyboard
  // layout installed for the user, in the system's order, found without
  // changing the keyboard state of anything. Windows takes AltGr for Ctrl+Alt,
  // so whoever holds Ctrl+Alt with the key keeps these from being typed; where
  // AltGr is a modifier of its own (X11) there are none.
  virtual std::vector<TAltGrCharacter> AltGrCharacters(int /*keyCode*/, bool /*shift*/) { return {}; }
};

IKeyboardLayout& KeyboardLayout();
IKeyboardLayout* SetKeyboardLayout(IKeyboardLayout* replacement);
IKeyboardLayout& NativeKeyboardLayout();

}  // namespace qv::platform
