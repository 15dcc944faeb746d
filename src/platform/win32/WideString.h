#pragma once
// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced, never fatal.

#include <string>
#include <string_view>

namespace qv::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace qv::platform::win32
