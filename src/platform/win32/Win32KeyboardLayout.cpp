// Key names as the active Windows keyboard layout spells them, and what a
// key types with AltGr on each of the user's layouts.

#include <windows.h>

#include <cstdio>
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

// "German (Germany)"; a layout other than its language's own (US-International
// beside English (United States)) is told apart by its identifier.
std::string LayoutName(HKL layout) {
  const auto identifier = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFFFFFFu);
  const LANGID language = LOWORD(identifier);
  wchar_t name[128] = {};
  const int length = GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SLOCALIZEDDISPLAYNAME, name,
                                    static_cast<int>(std::size(name)));
  char number[16];
  std::snprintf(number, sizeof number, "%08lX", identifier);
  if (length <= 1) return std::string("layout ") + number;
  const std::string text = win32::Narrow(std::wstring_view(name, std::wcslen(name)));
  return HIWORD(identifier) == language ? text : text + ", layout " + number;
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

  std::vector<TAltGrCharacter> AltGrCharacters(int keyCode, bool shift) override {
    std::vector<TAltGrCharacter> found;
    HKL layouts[64] = {};
    const int count = GetKeyboardLayoutList(static_cast<int>(std::size(layouts)), layouts);
    // A key state of this call's own, with Ctrl and Alt (and Shift) down:
    // AltGr as Windows sees it. The thread's own state is never touched.
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    state[VK_MENU] = state[VK_RMENU] = 0x80;
    if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    for (int i = 0; i < count; ++i) {
      const UINT key = static_cast<UINT>(keyCode);
      wchar_t typed[8] = {};
      // Flag bit 2: the keyboard state stays as it is, so a dead key on
      // AltGr is not left pending (Windows 10 1607 and later).
      const int length = ToUnicodeEx(key, MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layouts[i]), state, typed,
                                     static_cast<int>(std::size(typed)) - 1, 0x4, layouts[i]);
      // A dead key (-1) gives the character it stands for.
      const std::wstring_view text(typed, length < 0 ? 1 : static_cast<std::size_t>(length));
      if (text.empty() || text.front() < 0x20 || text.front() == 0x7F) continue;
      found.push_back({LayoutName(layouts[i]), win32::Narrow(text)});
    }
    return found;
  }
};

}  // namespace

IKeyboardLayout& NativeKeyboardLayout() {
  static TWin32KeyboardLayout layout;
  return layout;
}

}  // namespace qv::platform
