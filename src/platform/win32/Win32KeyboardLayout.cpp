// Key names as the active Windows keyboard layout spells them.

#include <windows.h>

#include <cwchar>
#include <iterator>

#include "platform/KeyboardLayout.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

namespace {

class TWin32KeyboardLayout final : public IKeyboardLayout {
 public:
  std::string SystemKeyName(int keyCode) override {
    const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(keyCode), MAPVK_VK_TO_VSC);
    if (scanCode == 0) return {};
    // The key parameter carries the scan code alone: no extended-key bit.
    wchar_t buffer[256] = {};
    const int length = GetKeyNameTextW(static_cast<LONG>(scanCode << 16), buffer, static_cast<int>(std::size(buffer)));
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
