#include "model/owners/SettingsDesktops.h"

#include <algorithm>

namespace qv::owners {

namespace {

// The bindings that mutter and muffin take on each window's frame (on X11;
// the client window where it has no frame) and never on the root window: in
// their src/core/keybindings.c those added with META_KEY_BINDING_PER_WINDOW.
// Each list is the union of several releases (mutter 3.38, 43 and 51.beta;
// muffin 4.8, 5.6 and 6.7): a key that a release does not have is simply
// never read.
// Every one of these keys sits in the window manager's common schema
// (org.gnome.desktop.wm.keybindings, org.cinnamon.desktop.keybindings.wm),
// toggle-tiled-left and -right in org.gnome.mutter.keybindings. Metacity's heir
// marco takes every key of its window-keybindings schema so, and nothing else.
// clang-format off
const std::vector<std::string_view> MutterPerWindow = {
    "activate-window-menu", "always-on-top", "begin-move", "begin-resize", "close", "lower", "maximize",
    "maximize-horizontally", "maximize-vertically", "minimize", "move-to-center", "move-to-corner-ne",
    "move-to-corner-nw", "move-to-corner-se", "move-to-corner-sw", "move-to-monitor-down", "move-to-monitor-left",
    "move-to-monitor-right", "move-to-monitor-up", "move-to-side-e", "move-to-side-n", "move-to-side-s",
    "move-to-side-w", "move-to-workspace-1", "move-to-workspace-2", "move-to-workspace-3", "move-to-workspace-4",
    "move-to-workspace-5", "move-to-workspace-6", "move-to-workspace-7", "move-to-workspace-8", "move-to-workspace-9",
    "move-to-workspace-10", "move-to-workspace-11", "move-to-workspace-12", "move-to-workspace-down",
    "move-to-workspace-last", "move-to-workspace-left", "move-to-workspace-right", "move-to-workspace-up", "raise",
    "raise-or-lower", "toggle-above", "toggle-fullscreen", "toggle-maximized", "toggle-on-all-workspaces",
    "toggle-shaded", "toggle-tiled-left", "toggle-tiled-right", "unmaximize",
};
const std::vector<std::string_view> MuffinPerWindow = {
    "activate-window-menu", "begin-move", "begin-resize", "close", "decrease-opacity", "increase-opacity", "lower",
    "maximize", "maximize-horizontally", "maximize-vertically", "minimize", "move-to-center", "move-to-corner-ne",
    "move-to-corner-nw", "move-to-corner-se", "move-to-corner-sw", "move-to-monitor-down", "move-to-monitor-left",
    "move-to-monitor-right", "move-to-monitor-up", "move-to-side-e", "move-to-side-n", "move-to-side-s",
    "move-to-side-w", "move-to-workspace-1", "move-to-workspace-2", "move-to-workspace-3", "move-to-workspace-4",
    "move-to-workspace-5", "move-to-workspace-6", "move-to-workspace-7", "move-to-workspace-8", "move-to-workspace-9",
    "move-to-workspace-10", "move-to-workspace-11", "move-to-workspace-12", "move-to-workspace-down",
    "move-to-workspace-left", "move-to-workspace-new", "move-to-workspace-right", "move-to-workspace-up",
    "push-snap-down", "push-snap-left", "push-snap-right", "push-snap-up", "push-tile-down", "push-tile-left",
    "push-tile-right", "push-tile-up", "raise", "raise-or-lower", "toggle-above", "toggle-fullscreen",
    "toggle-maximized", "toggle-on-all-workspaces", "toggle-shaded", "unmaximize",
};
// clang-format on

// The window managers built on mutter, each of which takes the bindings of
// GNOME's window manager schemas: GNOME Shell, mutter alone, Budgie's and
// Pantheon's.
const std::vector<std::string> MutterManagers = {"gnome-shell", "mutter", "budgie-wm", "gala"};

}  // namespace

const std::vector<TSettingsDesktop>& SettingsDesktops() {
  static const std::vector<TSettingsDesktop> desktops = {
      {"GNOME settings",
       {
           {"org.gnome.desktop.wm.keybindings", MutterManagers, &MutterPerWindow},
           {"org.gnome.shell.keybindings", {"gnome-shell"}},
           {"org.gnome.mutter.keybindings", MutterManagers, &MutterPerWindow},
           {"org.gnome.mutter.wayland.keybindings", MutterManagers},
           // The media keys and the custom keybindings are the settings daemon's.
           {"org.gnome.settings-daemon.plugins.media-keys", {"gsd-media-keys"}},
       },
       false,
       {"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
        "org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings", "", "command"},
       {"gsd-media-keys"}},
      // Budgie's own bindings, beside GNOME's that its window manager takes too.
      {"Budgie settings", {{"com.solus-project.budgie-wm", {"budgie-wm"}}}, false, {}, {}},
      // muffin takes its window manager's bindings, alone or inside Cinnamon;
      // Cinnamon itself takes its own, the media keys (for its settings
      // daemon) and the custom keybindings, listed by name in "custom-list".
      {"Cinnamon settings",
       {
           {"org.cinnamon.desktop.keybindings.wm", {"cinnamon", "muffin"}, &MuffinPerWindow},
           {"org.cinnamon.desktop.keybindings", {"cinnamon"}},
           {"org.cinnamon.desktop.keybindings.media-keys", {"cinnamon"}},
       },
       false,
       {"org.cinnamon.desktop.keybindings.custom-keybinding", "org.cinnamon.desktop.keybindings", "custom-list",
        "/org/cinnamon/desktop/keybindings/custom-keybindings/", "command"},
       {"cinnamon"}},
      // marco takes its global and window bindings; MATE's settings daemon the
      // media keys and the custom keybindings, each a folder customN under
      // /org/mate/desktop/keybindings/ with no list of them.
      {"MATE settings",
       {
           {"org.mate.Marco.global-keybindings", {"marco"}},
           {"org.mate.Marco.window-keybindings", {"marco"}, nullptr, true},
           {"org.mate.SettingsDaemon.plugins.media-keys", {"mate-settings-daemon"}},
       },
       true,
       {"org.mate.control-center.keybinding", "", "", "/org/mate/desktop/keybindings/", "action"},
       {"mate-settings-daemon"}},
  };
  return desktops;
}

platform::TKeybindingSchemas KeybindingSchemasOf(const TSettingsDesktop& desktop) {
  platform::TKeybindingSchemas schemas;
  for (const TDesktopSchema& schema : desktop.Schemas) schemas.Schemas.push_back(schema.Id);
  schemas.OneAcceleratorPerKey = desktop.OneAcceleratorPerKey;
  schemas.Custom = desktop.Custom;
  return schemas;
}

bool IsPerWindowKey(const TDesktopSchema& schema, std::string_view key) {
  if (schema.AllPerWindow) return true;
  return schema.PerWindow &&
         std::find(schema.PerWindow->begin(), schema.PerWindow->end(), key) != schema.PerWindow->end();
}

}  // namespace qv::owners
