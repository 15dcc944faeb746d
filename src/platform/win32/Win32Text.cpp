#include <windows.h>

#include "platform/Text.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

using win32::Narrow;
using win32::Widen;

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  const std::wstring WideA = Widen(a);
  const std::wstring WideB = Widen(b);
  const int Result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, WideA.data(), static_cast<int>(WideA.size()),
                                    WideB.data(), static_cast<int>(WideB.size()));
  if (Result == 0) return WideA.compare(WideB);  // only for invalid arguments; keep an order anyway
  return Result - CSTR_EQUAL;
}

std::string LowerCase(std::string_view text) {
  std::wstring Wide = Widen(text);
  if (!Wide.empty()) CharLowerBuffW(Wide.data(), static_cast<DWORD>(Wide.size()));
  return Narrow(Wide);
}

std::string AnsiToUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int Size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (Size <= 0) return {};
  std::wstring Wide(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), Wide.data(), Size);
  return Narrow(Wide);
}

}  // namespace qv::platform
