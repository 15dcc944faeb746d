#pragma once
// Keys and modifiers as the configuration files of other programs write them:
// X keysym names ("Return", "XF86AudioMute"), Qt's key names as KDE saves them
// ("PgUp", "Volume Up") and the modifier words of the X hotkey programs. Each
// name is turned into the Windows virtual-key code of the key that carries it
// on a US keyboard, the code the probe tests. Portable: no X library needed.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

struct TKeyNameEntry {
  const char* Name;
  int VirtualKey;
};

// Every keysym name known here, with its virtual key: the letters (either
// case), digits, F1 to F24, the keypad (its digits and its NumLock-off names),
// the named keys, the media keys and the unshifted punctuation of a US
// keyboard. Shifted symbols ("plus", "exclam") are left out on purpose: the
// programs find them on different keys (the keypad's, a US layout's) and the
// key cannot be told from the name.
std::span<const TKeyNameEntry> KeysymNameTable();

// The virtual key of a keysym name: exact spelling first, then ignoring case;
// 0 when the name is none of the table's.
int KeysymNameToVirtualKey(std::string_view name);

// The virtual key of a Qt key name ("T", "F5", "PgUp", "Print", "Volume Up",
// ","); with `keypad` the name is that of a keypad key ("5", "*", "+" after
// "Num+"). Case is ignored; 0 for a key the probe does not test.
int QtKeyNameToVirtualKey(std::string_view name, bool keypad);

// The virtual key of a Qt key code (Qt::Key, without modifier bits) as KDE's
// shortcut service hands it out; with `keypad` that of the keypad key. 0 for
// a key the probe does not test.
int QtKeyToVirtualKey(int key, bool keypad);

// What a modifier word of an X hotkey program stands for.
enum class TModifierWord : std::uint8_t {
  Alt,
  Ctrl,
  Shift,
  Win,
  // A lock (Caps Lock, Num Lock as Mod2): every probe tries the combination
  // with and without the locks, so it changes nothing.
  Lock,
  // Mod3, Mod5, Hyper, Mode_switch: modifiers the probe does not test.
  Untested,
  Unknown,
};

// The X modifier names, ignoring case: Control/Ctrl, Shift, Alt/Mod1/Meta,
// Super/Mod4/Win, Lock/Mod2/NumLock, Mod3/Mod5/Hyper/Mode_switch. Meta is taken
// for Alt, since the usual keymaps put Meta on Alt's modifier (Mod1).
TModifierWord XModifierWord(std::string_view word);

}  // namespace qv

namespace qv {

// The virtual key of a Linux input event key name as Wayfire writes it
// ("KEY_ENTER", "KEY_KP5", "KEY_VOLUMEUP"): the key of a US keyboard at that
// place; 0 for a key the probe does not test or a name that is none.
int EvdevKeyNameToVirtualKey(std::string_view name);

}  // namespace qv
