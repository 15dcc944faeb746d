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

std::string Utf8ToAnsi(std::string_view text) {
  const std::wstring Wide = Widen(text);
  if (Wide.empty()) return {};
  const int Size =
      WideCharToMultiByte(CP_ACP, 0, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr, nullptr);
  if (Size <= 0) return {};
  std::string Bytes(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide.data(), static_cast<int>(Wide.size()), Bytes.data(), Size, nullptr, nullptr);
  return Bytes;
}

std::string SystemErrorMessage(std::uint32_t code) {
  wchar_t* Buffer = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::wstring Text = Length && Buffer ? std::wstring(Buffer, Length) : std::wstring();
  if (Buffer) LocalFree(Buffer);
  while (!Text.empty() && (Text.back() == L'\r' || Text.back() == L'\n' || Text.back() == L' ')) Text.pop_back();
  if (Text.empty()) return "System error " + std::to_string(code) + ".";
  return Narrow(Text);
}

}  // namespace qv::platform
