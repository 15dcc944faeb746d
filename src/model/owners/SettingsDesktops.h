#pragma once
// The desktops that keep their keybindings in GSettings, in one table: which
// schemas hold them, which programs take them, and which of them a window
// manager takes on each window rather than on the whole screen. One reader
// (platform/DesktopShortcuts.h) and one owner source serve them all.

#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopShortcuts.h"

namespace qv::owners {

// One schema of keybindings.
struct TDesktopSchema {
  std::string Id;
  // The programs that take its keybindings, any one of them (a window manager
  // that runs under several names); the first is named where none runs.
  std::vector<std::string> Holders;
  // Its keys that the window manager takes on each window's frame, not on the
  // whole screen; every key where AllPerWindow.
  const std::vector<std::string_view>* PerWindow = nullptr;
  bool AllPerWindow = false;
};

struct TSettingsDesktop {
  std::string Source;  // the owner source's name: "GNOME settings"
  std::vector<TDesktopSchema> Schemas;
  bool OneAcceleratorPerKey = false;  // see platform::TKeybindingSchemas
  platform::TCustomKeybindingPlace Custom;
  std::vector<std::string> CustomHolders;  // who takes the custom keybindings
};

// GNOME, Budgie, Cinnamon and MATE, in that order.
const std::vector<TSettingsDesktop>& SettingsDesktops();

// What the reader is asked for one desktop.
platform::TKeybindingSchemas KeybindingSchemasOf(const TSettingsDesktop& desktop);

// Whether the key of the schema is one that its window manager takes on each
// window; custom keybindings never are.
bool IsPerWindowKey(const TDesktopSchema& schema, std::string_view key);

}  // namespace qv::owners
