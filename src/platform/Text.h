#pragma once
// Text services that depend on the system's locale and code pages.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::platform {

// Compares two UTF-8 texts ignoring case under the user's locale rules.
// Negative, zero or positive like strcmp.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

// The text with every letter mapped to lower case by the system's Unicode
// tables. Bytes that are not valid UTF-8 are no letters: POSIX keeps them,
// the Win32 boundary replaces them like every conversion there.
std::string LowerCase(std::string_view text);

// Decodes bytes in the system's legacy 8-bit code page into UTF-8. On systems
// whose code page is UTF-8 itself, invalid sequences become U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);

// Encodes UTF-8 text in the system's legacy 8-bit code page; characters the
// code page lacks become its default character. UTF-8 systems keep the text.
std::string Utf8ToAnsi(std::string_view text);

// The system's own words for an error code of a failed call, in one line.
std::string SystemErrorMessage(std::uint32_t code);

}  // namespace qv::platform
