// Key names as the active Windows keyboard layout spells them.

#include <windows.h>

#include <cwchar>
#include <iterator>

#include "platform/KeyboardLayout.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

namespace {

// Keys that sit on the extended part of every PC keyboard: they share their
// scan code with another key (the keypad's "/" with the "/" key, Insert with
// keypad 0, ...) and only the extended-key bit tells them apart.
bool IsExtendedKey(UINT keyCode) {
  switch (keyCode) {
    case VK_DIVIDE:
    case VK_SNAPSHOT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS: return true;
    default: return false;
  }
}

// The key parameter of GetKeyNameTextW for a virtual-key code: the scan code in
// bits 16 to 23, and bit 24 for an extended key. Without that bit the keypad's
// "/" is named like the "/" key, and looking keys up by name would then find
// the keypad key where the main keyboard's is meant. 0 when the key has no
// scan code.
LONG KeyNameParameter(UINT keyCode) {
  const UINT scanCode = MapVirtualKeyW(keyCode, MAPVK_VK_TO_VSC_EX);
  if ((scanCode & 0xFF) == 0) return 0;
  const bool extended = (scanCode >> 8) == 0xE0 || (scanCode >> 8) == 0xE1 || IsExtendedKey(keyCode);
  return static_cast<LONG>(((scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0u));
}

class TWin32KeyboardLayout final : public IKeyboardLayout {
 public:
  std::string SystemKeyName(int keyCode) override {
    const LONG keyParameter = KeyNameParameter(static_cast<UINT>(keyCode));
    if (keyParameter == 0) return {};
    wchar_t buffer[256] = {};
    const int length = GetKeyNameTextW(keyParameter, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 0) return {};
    buffer[std::size(buffer) - 1] = L'\0';
    return win32::Narrow(std::wstring_view(buffer, std::wcslen(buffer)));
  }
};

}  // namespace

IKeyboardLayout& NativeKeyboardLayout() {
  static TWin32KeyboardLayout layout;
  return layout;
}

}  // namespace qv::platform
