#pragma once
// The desktop's own registry of global shortcuts: KDE's global shortcut
// service on the session bus, and the keybindings that GNOME, Cinnamon, MATE
// and Budgie keep in their settings (GSettings). Both are read only; a
// registry that is not there (no session bus, no service, no schema) is simply
// absent, never an error.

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

// Where a desktop keeps the keybindings that its user adds: each at a settings
// path of its own, in a schema without a path of its own (a relocatable one),
// with the keys "name", "binding" and the command's key.
struct TCustomKeybindingPlace {
  // The schema of one custom keybinding; empty where the desktop keeps none.
  std::string Schema;
  // The key that lists them, and its schema: their settings paths (GNOME's
  // "custom-keybindings"), or with Folder their names (Cinnamon's
  // "custom-list"). Without a list, every folder under Folder that the user's
  // settings hold is one (MATE's, which only dconf can list).
  std::string ListSchema;
  std::string ListKey;
  std::string Folder;  // "/org/cinnamon/desktop/keybindings/custom-keybindings/"
  // The key of the command that it runs: "command"; MATE's "action".
  std::string CommandKey;
};

// What to read of one desktop's settings: every key of these schemas whose
// value has the type of its keybindings (the custom keybindings' list aside),
// and the custom keybindings.
struct TKeybindingSchemas {
  std::vector<std::string> Schemas;
  // Its keybindings are keys of strings, one accelerator each (MATE's, type
  // "s"), rather than lists of accelerators (GNOME's, Cinnamon's and Budgie's,
  // "as"). Keys of the other type hold other settings: Budgie's screenshot
  // commands are strings, for one.
  bool OneAcceleratorPerKey = false;
  TCustomKeybindingPlace Custom;
};

// One keybinding of a desktop's settings.
struct TSettingsKeybinding {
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

struct TSettingsKeybindingReading {
  bool Found = false;  // at least one of the schemas is installed
  std::vector<TSettingsKeybinding> Keybindings;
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
  // The keybindings of those of the schemas that are installed, and the
  // custom keybindings, in the order of the schemas, each schema's keys by name.
  virtual TSettingsKeybindingReading SettingsKeybindings(const TKeybindingSchemas& schemas) = 0;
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
