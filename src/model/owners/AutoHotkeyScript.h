#pragma once
// AutoHotkey's scripts, read for the owner index: the hotkeys a running
// AutoHotkey declares, in the syntax of version 1 and of version 2, as
// AutoHotkey's documentation describes them (Hotkeys, #Include, Hotkey, the
// command line). Nothing of a script is ever run: its text is read, and the
// files it includes are read too, a bounded number of them, no deeper than a
// bounded nesting.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/OwnerIndex.h"

namespace qv {

// A file that a script names, as the reader is given it.
struct TScriptFile {
  bool Exists = false;  // a file or a folder is there
  bool Folder = false;  // it is a folder
  std::string Text;     // a file's text as UTF-8, when it could be read
  std::string Problem;  // why a file that is there could not be read
};
using TScriptFiles = std::function<TScriptFile(const std::string& path)>;

// What a reading of one running script knows besides its text.
struct TAutoHotkeyOptions {
  // The process that takes the script's hotkeys, by its file name.
  std::string Holder = "AutoHotkey.exe";
  // A_AhkPath: the executable, whose folder holds the standard library (Lib).
  std::string ExecutablePath;
  // A_MyDocuments, whose AutoHotkey\Lib is the user library, A_AppData and
  // A_AppDataCommon, as an #Include may name them.
  std::string MyDocuments;
  std::string AppData;
  std::string AppDataCommon;
  // Reads the files that #Include names; without it, an #Include is noted and
  // not followed.
  TScriptFiles Files;
};

// The hotkeys of a script: double-colon hotkeys and remappings with their
// modifier symbols (# ! ^ + and < > for one side, * for any further
// modifiers, ~ and $), the Hotkey command and function with a literal key
// name, #IfWin.../#If/#HotIf and Hotkey, If.../HotIf... as conditions, and
// #Include and #IncludeAgain followed. Custom combinations ("a & b"), mouse
// buttons and keys the probe does not test are skipped with a note.
TOwnerReading ReadAutoHotkeyScript(const std::string& text, const std::string& file, const TAutoHotkeyOptions& options);

// Whether a file name is one of AutoHotkey's own executables: AutoHotkey.exe
// and AutoHotkeyU32, U64, A32 (version 1), AutoHotkey32 and 64 (version 2)
// and AutoHotkeyUX, each also with "_UIA" before ".exe", in any case.
bool IsAutoHotkeyExecutable(std::string_view fileName);

// What a running AutoHotkey's command line says about its script.
struct TAutoHotkeyLaunch {
  // The script file as written; "*" for standard input; empty when none is
  // named (AutoHotkey then runs its default script).
  std::string Script;
  // A file that /include has run before the script.
  std::string Included;
};
// The command line split as the C runtime splits it (AutoHotkey reads its
// arguments from there): the program first, then AutoHotkey's switches, the
// script, the script's own arguments. A compiled script's command line names
// a script only after /script.
TAutoHotkeyLaunch ParseAutoHotkeyCommandLine(std::string_view commandLine, bool compiled);

// The arguments of a Windows command line, as the C runtime splits them:
// blanks separate, double quotes group, backslashes before a quote escape it.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

}  // namespace qv
