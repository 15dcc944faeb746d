#pragma once
// The value texts of property types in INI files: colours, shortcuts,
// floating-point numbers, enumeration members and sets.

#include <cstdint>
#include <string>

#include "persist/gfRTTI.h"

namespace qv {

// Modifier bits of a shortcut; the key's virtual-key code is the low byte.
inline constexpr std::uint16_t scShift = 0x2000;
inline constexpr std::uint16_t scCtrl = 0x4000;
inline constexpr std::uint16_t scAlt = 0x8000;

// Conversion messages of the reflection layer.
inline constexpr const char* SInvalidPropertyElement = "Invalid property element: %s";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";

// The colour's identifier ("clBlack") when it has one, else "$" and eight
// upper-case hexadecimal digits.
std::string ColorToString(std::int32_t Color);
// An identifier (letter case ignored), a decimal number or "$" and hexadecimal
// digits; false for anything else.
bool StringToColor(const std::string& S, std::int32_t& Color);

// "Shift+", "Ctrl+", "Alt+" for the modifiers present, then the key's name;
// empty for no shortcut.
std::string ShortCutToString(std::uint16_t ShortCut);
// Modifier prefixes and a key name, letter case ignored; 0 when the text names
// no shortcut.
std::uint16_t StringToShortCut(const std::string& S);

// General form, at most 15 significant digits, with "." as the decimal mark
// whatever the process's locale.
std::string FloatToString(double Value);
// Takes "." as the decimal mark whatever the process's locale; raises
// EConvertError for a text that is not a finite number.
double StringToFloat(const std::string& S);

// The member names of the bits set, in ordinal order, joined by ",".
std::string SetToString(PTypeInfo TypeInfo, std::int64_t Bits);
// Leading blanks and "[" skipped; names separated by blanks, commas or "]",
// letter case ignored. Raises EConvertError for a name that is no member.
std::int64_t StringToSet(PTypeInfo TypeInfo, const std::string& S);

// Raises EConvertError for a name that is no member.
std::int64_t StringToEnum(PTypeInfo TypeInfo, const std::string& S);

}  // namespace qv
