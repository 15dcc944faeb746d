// The current implementation of each platform interface, and the hook through
// which tests and front ends replace it.

#include "platform/DesktopShortcuts.h"
#include "platform/FileSystem.h"
#include "platform/HotkeyProbe.h"
#include "platform/KeyboardLayout.h"
#include "platform/LocalSocket.h"
#include "platform/ProcessTable.h"
#include "platform/ShellLinks.h"
#include "platform/System.h"
#include "platform/SystemProbes.h"

namespace qv::platform {

namespace {

IFileSystem* gFileSystem = nullptr;
ISystem* gSystem = nullptr;
IKeyboardLayout* gKeyboardLayout = nullptr;
IHotkeyProbe* gHotkeyProbe = nullptr;
IProcessTable* gProcessTable = nullptr;
IShellLinks* gShellLinks = nullptr;
IDesktopShortcuts* gDesktopShortcuts = nullptr;
ILocalSockets* gLocalSockets = nullptr;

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

IProcessTable& ProcessTable() { return gProcessTable ? *gProcessTable : NativeProcessTable(); }
IProcessTable* SetProcessTable(IProcessTable* replacement) { return Replace(gProcessTable, replacement); }

IShellLinks& ShellLinks() { return gShellLinks ? *gShellLinks : NativeShellLinks(); }
IShellLinks* SetShellLinks(IShellLinks* replacement) { return Replace(gShellLinks, replacement); }

IDesktopShortcuts& DesktopShortcuts() { return gDesktopShortcuts ? *gDesktopShortcuts : NativeDesktopShortcuts(); }
IDesktopShortcuts* SetDesktopShortcuts(IDesktopShortcuts* replacement) {
  return Replace(gDesktopShortcuts, replacement);
}

ILocalSockets& LocalSockets() { return gLocalSockets ? *gLocalSockets : NativeLocalSockets(); }
ILocalSockets* SetLocalSockets(ILocalSockets* replacement) { return Replace(gLocalSockets, replacement); }

IHotkeyProbe& HotkeyProbe() {
  if (gHotkeyProbe) return *gHotkeyProbe;
  // Created on first use; a failed creation throws and is tried again next time.
  static const TSystemProbes native = CreateNativeProbes();
  return *native.Probe;
}
IHotkeyProbe* SetHotkeyProbe(IHotkeyProbe* probe) { return Replace(gHotkeyProbe, probe); }

}  // namespace qv::platform
