#pragma once
// One keybind of an rc.xml as Openbox and labwc write it:
//   <keybind key="W-e"><action name="Execute"><command>thunar</command></action></keybind>
//   <keybind key="W-Return"><action name="Execute" command="foot" /></keybind>
// A key is modifier words and a key name joined by "-"; which words are
// modifiers, and what they stand for, is each program's own.

#include <string>

#include "model/owners/MiniXml.h"
#include "model/owners/OwnerParsing.h"

namespace qv::owners {

// Applies a modifier word; false when the word is none.
using TOpenboxModifier = bool (*)(TDeclaredKeys& keys, const std::string& word);

struct TOpenboxDialect {
  TOpenboxModifier Modifier;
  // "W--" binds the minus key (labwc); for Openbox an empty word is an error.
  bool DashIsMinus = false;
};

struct TOpenboxKeybind {
  TDeclaredKeys Keys;
  std::string Written;  // the key attribute, trimmed
  std::string KeyName;  // its last word: the key without modifiers
  // The commands it runs, else the names of its actions.
  std::string Program;
  // It has no action other than "None" (labwc: it removes the key's binding).
  bool NoAction = false;
  int Line = 0;
  // Why it binds nothing the probe could test (no key, a chain of keys, a
  // word that is no modifier), for a note; empty when it is a keybind.
  std::string Problem;
};

TOpenboxKeybind ReadOpenboxKeybind(const TXmlElement& keybind, const TOpenboxDialect& dialect);

}  // namespace qv::owners
