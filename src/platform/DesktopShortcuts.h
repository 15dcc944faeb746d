#pragma once
// The desktop's own registry of global shortcuts: KDE's global shortcut
// service on the session bus, and GNOME's keybindings in its settings. Both
// are read only; a registry that is not there (no session bus, no service, no
// schema) is simply absent, never an error.

#include <string>
#include <vector>

namespace qv::platform {

// One action of KDE's shortcut service with its active keys.
struct TKdeShortcut {
  std::string ComponentName;  // the component's friendly name ("KWin")
  std::string ActionName;     // the action's friendly name ("Close Window")
  // Qt key codes with modifier bits, one per shortcut (an action may have several).
  std::vector<int> Keys;
};

struct TKdeShortcutReading {
  bool Found = false;  // the service answered
  std::vector<TKdeShortcut> Shortcuts;
  std::vector<std::string> Problems;  // what went wrong half-way
};

// One keybinding of GNOME's settings.
struct TGnomeKeybinding {
  // Where gsettings finds it: the schema, with ":PATH" for a custom keybinding,
  // and the key.
  std::string Schema;
  std::string Key;
  // What it does: the key's summary in the schema, or a custom keybinding's
  // name; and a custom keybinding's command.
  std::string What;
  std::string Command;
  // GTK accelerators ("<Super>Home"), "disabled" or empty for none.
  std::vector<std::string> Accelerators;
};

struct TGnomeKeybindingReading {
  bool Found = false;  // at least one of the keybinding schemas is installed
  std::vector<TGnomeKeybinding> Keybindings;
  std::vector<std::string> Problems;
};

// A shortcut that a program registered through the desktop's global
// shortcuts portal, as GNOME (48 and later) keeps it for that program.
struct TGnomeGlobalShortcut {
  std::string Id;
  std::string Description;
  std::vector<std::string> Accelerators;  // GTK accelerators ("<Alt><Super>m")
};

struct TGnomeGlobalShortcutProgram {
  std::string AppId;
  // Where gsettings finds them: the per-program schema with its path.
  std::string Schema;
  std::vector<TGnomeGlobalShortcut> Shortcuts;
};

struct TGnomeGlobalShortcutReading {
  bool Found = false;  // the global shortcuts' schemas are installed
  std::vector<TGnomeGlobalShortcutProgram> Programs;
  std::vector<std::string> Problems;
};

class IDesktopShortcuts {
 public:
  virtual ~IDesktopShortcuts() = default;

  // Every component's shortcuts, as the running service reports them.
  virtual TKdeShortcutReading KdeShortcuts() = 0;
  // The keybindings of the window manager, the shell and the media keys
  // (custom keybindings included), of the schemas that are installed.
  virtual TGnomeKeybindingReading GnomeKeybindings() = 0;
  // The shortcuts that programs registered through the global shortcuts
  // portal (org.gnome.settings-daemon.global-shortcuts: the programs, then
  // each program's own settings), where the schemas are installed.
  virtual TGnomeGlobalShortcutReading GnomeGlobalShortcuts() = 0;
};

IDesktopShortcuts& DesktopShortcuts();
IDesktopShortcuts* SetDesktopShortcuts(IDesktopShortcuts* replacement);
// Windows keeps no such registry: both are absent there.
IDesktopShortcuts& NativeDesktopShortcuts();

}  // namespace qv::platform
