// The current implementation of each platform interface, and the hook through
// which tests and front ends replace it.

#include "platform/FileSystem.h"
#include "platform/HotkeyProbe.h"
#include "platform/KeyboardLayout.h"
#include "platform/System.h"

namespace qv::platform {

namespace {

IFileSystem* gFileSystem = nullptr;
ISystem* gSystem = nullptr;
IKeyboardLayout* gKeyboardLayout = nullptr;
IHotkeyProbe* gHotkeyProbe = nullptr;

template <typename T>
T* Replace(T*& slot, T* replacement) {
  T* previous = slot;
  slot = replacement;
  return previous;
}

}  // namespace

IFileSystem& FileSystem() { return gFileSystem ? *gFileSystem : NativeFileSystem(); }
IFileSystem* SetFileSystem(IFileSystem* replacement) { return Replace(gFileSystem, replacement); }

ISystem& System() { return gSystem ? *gSystem : NativeSystem(); }
ISystem* SetSystem(ISystem* replacement) { return Replace(gSystem, replacement); }

IKeyboardLayout& KeyboardLayout() { return gKeyboardLayout ? *gKeyboardLayout : NativeKeyboardLayout(); }
IKeyboardLayout* SetKeyboardLayout(IKeyboardLayout* replacement) { return Replace(gKeyboardLayout, replacement); }

IHotkeyProbe& HotkeyProbe() {
  if (gHotkeyProbe) return *gHotkeyProbe;
  // Created on first use; a failed creation throws and is tried again next time.
  static std::unique_ptr<IHotkeyProbe> native = CreateNativeHotkeyProbe();
  return *native;
}
IHotkeyProbe* SetHotkeyProbe(IHotkeyProbe* probe) { return Replace(gHotkeyProbe, probe); }

}  // namespace qv::platform
