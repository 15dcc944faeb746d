/*
 * Converts between UTF-8 and UTF-16 for Win32 calls by asking the system converter twice: once for
 * the length needed, then to fill a buffer of exactly that size.
 */
#include "platform/win32/WideString.h"

#include <windows.h>

namespace qv::platform::win32 {

std::wstring Widen(std::string_view utf8) {
  // A zero-length call to the converter reports failure, so empty input returns first; any failed
  // sizing also yields empty text.
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
  return result;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), result.data(), size, nullptr, nullptr);
  return result;
}

}  // namespace qv::platform::win32
