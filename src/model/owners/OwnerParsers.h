#pragma once
// Readers of the configuration files in which X hotkey programs declare their
// combinations. Each takes the file's text and its name (for the bindings and
// the notes) and returns the combinations the probe can test; everything else
// it meets (a mouse button, a chain of keys, a modifier or key the probe does
// not test, a line it does not understand) is skipped with a note naming file
// and line. A file that cannot be parsed at all gives one note and nothing else.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/OwnerIndex.h"

namespace qv {

// The virtual key that an X key code (as "c:28" or bindcode write it) stands
// for on this keyboard; 0 when it is not known.
using TKeyCodeMap = std::function<int(std::uint32_t keyCode)>;
// The key codes of this system's keyboard, as the keyboard layout maps them.
TKeyCodeMap NativeKeyCodes();

// ~/.xbindkeysrc: a quoted command line, then the line of its keys, in keysym
// form ("control+alt + t") or code form ("m:0x14 + c:28").
TOwnerReading ParseXbindkeysConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);
// sxhkdrc: a hotkey line at the start of a line, its command indented below;
// brace sequences ("super + {1-9}", "{_,shift + }{a,b}") are expanded, the
// hotkey's and the command's in step.
TOwnerReading ParseSxhkdConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);
// How a configuration of i3 or Sway is read.
struct TI3ConfigOptions {
  std::string Source = "i3";
  std::string Holder = "i3";
  // The mode whose bindings are grabbed now, as the window manager names it;
  // empty for the default mode.
  std::string ActiveMode;
  // Whether "include" lines are followed; without, each gives a note.
  bool ReadIncludes = false;
  // The home folder (with its trailing "/") for "~/" in an included path.
  std::string Home;
  // Texts of files as the window manager read them, by path: taken in place
  // of the file system's.
  std::vector<std::pair<std::string, std::string>> Texts;
};

// i3's or Sway's config: bindsym and bindcode with their options, "set $var
// value" substituted, included files read where the options say so; the
// bindings of a mode other than the active one are skipped with a note.
TOwnerReading ReadI3Config(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes,
                           const TI3ConfigOptions& options);
// i3's config file as the user's folders hold it: the default mode, included
// files read from the file system.
TOwnerReading ParseI3Config(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);
// Openbox's rc.xml: the keybind elements of the keyboard section ("W-e",
// "C-A-Left"); chains of more than one key are skipped.
TOwnerReading ParseOpenboxConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);
// Xfce's xfce4-keyboard-shortcuts.xml: the commands (held by xfsettingsd) and
// the window manager's shortcuts (held by xfwm4), the custom set where there
// is one, else the default set; accelerators like "<Primary><Alt>t".
TOwnerReading ParseXfceShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);
// KDE's kglobalshortcutsrc: per component an "action=active,default,name"
// entry whose active field may hold several shortcuts separated by a tab.
TOwnerReading ParseKdeShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

}  // namespace qv
