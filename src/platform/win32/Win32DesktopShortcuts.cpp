// KDE's shortcut service and the settings of GNOME, Cinnamon and MATE belong
// to Linux desktops.

#include "platform/DesktopShortcuts.h"

namespace qv::platform {

namespace {

class TNoDesktopShortcuts final : public IDesktopShortcuts {
 public:
  TKdeShortcutReading KdeShortcuts() override { return {}; }
  TSettingsKeybindingReading SettingsKeybindings(const TKeybindingSchemas&) override { return {}; }
  TGnomeGlobalShortcutReading GnomeGlobalShortcuts() override { return {}; }
};

}  // namespace

IDesktopShortcuts& NativeDesktopShortcuts() {
  static TNoDesktopShortcuts shortcuts;
  return shortcuts;
}

}  // namespace qv::platform
