#pragma once
// What the active keyboard layout calls a key.

#include <string>

namespace qv::platform {

class IKeyboardLayout {
 public:
  virtual ~IKeyboardLayout() = default;

  // The system's name of the key with this Windows virtual-key code under the
  // active layout: the character a printable key produces, a readable name for
  // the others ("Caps Lock", "Num *"); empty when the key has no name.
  virtual std::string SystemKeyName(int keyCode) = 0;
};

IKeyboardLayout& KeyboardLayout();
IKeyboardLayout* SetKeyboardLayout(IKeyboardLayout* replacement);
IKeyboardLayout& NativeKeyboardLayout();

}  // namespace qv::platform
