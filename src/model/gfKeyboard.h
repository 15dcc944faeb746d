#pragma once
// Names of keys, by Windows virtual-key code. Most names are fixed; the rest
// come from the active keyboard layout.

#include <string>

namespace qv {

// The fixed name of the code if it has one, else ShortCutToText.
std::string KeyCodeToName(int code);
// The text of a shortcut without modifiers: fixed texts for the common keys,
// the system's key name for the others (possibly empty). A code of 256 or more
// is named like its low byte.
std::string ShortCutToText(int code);
// The lowest code from 8 to 597 whose ShortCutToText equals the text, ignoring
// case; 0 when no key carries it.
int TextToShortCut(const std::string& text);
// The system's name of the key under the active layout.
std::string SystemKeyName(int code);

}  // namespace qv
