#pragma once
// The sources of the owner index: configuration files read by one of the
// readers, the Windows shell's shortcut files, and the shell's own documented
// shortcuts.

#include <memory>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "model/owners/OwnerParsers.h"

namespace qv {

using TOwnerParser = TOwnerReading (*)(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

// The first of the candidate files that exists, read by the parser. A missing
// file is no news; one that cannot be read, or holds no text, gives a note.
std::unique_ptr<IOwnerSource> CreateConfigFileSource(std::string name, std::vector<std::string> candidates,
                                                     TOwnerParser parser, TKeyCodeMap keyCodes);

// The configuration files of xbindkeys, sxhkd, i3, Openbox, Xfce and KDE under
// the home folder and the configuration folder (both with a trailing "/").
TOwnerSources XConfigSources(const std::string& home, const std::string& configHome, const TKeyCodeMap& keyCodes);

struct TShortcutFolder {
  std::string Path;
  bool Subfolders = false;
};

// Shortcut files with a hotkey in these folders (each folder once, with its
// subfolders where asked), held by the shell (explorer.exe).
std::unique_ptr<IOwnerSource> CreateShellLinkSource(std::vector<TShortcutFolder> folders);

// The shortcuts that Windows documents for itself ("Keyboard shortcuts in
// Windows"), held by the shell, as far as the user's settings leave them on:
// Explorer's DisabledHotkeys turns Win+key shortcuts off, Print Screen opens
// screen snipping where PrintScreenKeyForSnippingEnabled says so.
std::unique_ptr<IOwnerSource> CreateShellShortcutSource();

// The hotkeys of the scripts that the running AutoHotkey processes run, each
// held by its process (see AutoHotkeyScript.h).
std::unique_ptr<IOwnerSource> CreateAutoHotkeySource();
// PowerToys' activation shortcuts of its modules that are on, and Keyboard
// Manager's remappings, from the settings in the folder given (with a
// trailing separator: %LOCALAPPDATA%\Microsoft\PowerToys\), held by PowerToys.exe
// (see PowerToysSettings.h).
std::unique_ptr<IOwnerSource> CreatePowerToysSource(std::string folder);

// KDE's global shortcut service: every action's active keys, each named
// "Component: Action", held by kglobalaccel (or KWin).
std::unique_ptr<IOwnerSource> CreateKdeServiceSource();
// The configuration that Sway (SWAYSOCK) or else i3 (I3SOCK) has loaded, asked
// over its IPC socket: the bindings of the mode that is on now, included
// files as the window manager read them, held by "sway" or "i3", which runs
// since it answered. Absent without either socket; a window manager that
// does not answer properly in time gives a note and is absent.
std::unique_ptr<IOwnerSource> CreateSwayIpcSource(TKeyCodeMap keyCodes);
// The keybindings in the settings of GNOME, Budgie, Cinnamon and MATE, one
// source each ("GNOME settings", ...): the window manager's, the shell's, the
// media keys' and the custom keybindings, each named by its schema and key,
// held by whichever of the schema's programs runs (see SettingsDesktops.h);
// the window manager's bindings for each window marked PerWindow.
TOwnerSources CreateDesktopSettingsSources();

// Hyprland, asked over the request socket of the instance that started the
// session (HYPRLAND_INSTANCE_SIGNATURE, under XDG_RUNTIME_DIR or, before 0.40,
// /tmp/hypr): the binds of the active submap, held by "Hyprland", which runs
// since it answered. Absent without the variable; a compositor that does not
// answer properly in time gives a note and is absent.
std::unique_ptr<IOwnerSource> CreateHyprlandIpcSource(TKeyCodeMap keyCodes);

// The compositors of Wayland sessions that keep their bindings themselves:
// Hyprland over its socket, labwc, Wayfire, niri and COSMIC from their files,
// the shortcuts programs registered with GNOME, KWin's modifier-only
// shortcuts. Each is part of the desktop's registry, and there only while
// its compositor runs.
TOwnerSources WaylandCompositorSources(const TKeyCodeMap& keyCodes);

// The sources of this system. Windows: the shortcut files of the user's and
// all users' desktop and Start menu, the shell's own shortcuts, the running
// AutoHotkey scripts and PowerToys' settings.
// Elsewhere: the configuration files of xbindkeys, sxhkd, i3, Openbox, Xfce and
// KDE in the user's folders (HOME, XDG_CONFIG_HOME), then the desktop's own
// registry (DesktopRegistrySources).
TOwnerSources NativeOwnerSources();

// The registry of the running desktop: KDE's global shortcut service, the
// keybinding settings of GNOME, Budgie, Cinnamon and MATE, the IPC of Sway or
// i3 and the Wayland compositors' own (WaylandCompositorSources), each absent
// where the desktop keeps none.
TOwnerSources DesktopRegistrySources();

}  // namespace qv
