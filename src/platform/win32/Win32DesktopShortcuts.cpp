// KDE's shortcut service and GNOME's settings belong to Linux desktops.

#include "platform/DesktopShortcuts.h"

namespace qv::platform {

namespace {

class TNoDesktopShortcuts final : public IDesktopShortcuts {
 public:
  TKdeShortcutReading KdeShortcuts() override { return {}; }
  TGnomeKeybindingReading GnomeKeybindings() override { return {}; }
  TGnomeGlobalShortcutReading GnomeGlobalShortcuts() override { return {}; }
};

}  // namespace

IDesktopShortcuts& NativeDesktopShortcuts() {
  static TNoDesktopShortcuts shortcuts;
  return shortcuts;
}

}  // namespace qv::platform
