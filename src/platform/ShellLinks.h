#pragma once
// Shortcut files (.lnk) of the Windows shell and the hotkeys written in them.
// The shell registers a shortcut's hotkey for the desktop and Start-menu
// folders; reading them changes nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

struct TShellLinkHotkey {
  std::string File;    // the shortcut file
  std::string Target;  // what it starts: a path, or empty when it names none
  // As the shell keeps it: the virtual-key code in the low byte, the modifier
  // flags in the high byte (Shift 0x1, Ctrl 0x2, Alt 0x4, extended key 0x8).
  std::uint16_t Hotkey = 0;
};

class IShellLinks {
 public:
  virtual ~IShellLinks() = default;

  // Every shortcut file in the folder (and with `subfolders` in the folders
  // below it) that carries a hotkey. A shortcut the shell cannot load is named
  // in `unreadable` and skipped.
  virtual std::vector<TShellLinkHotkey> HotkeysUnder(const std::string& folder, bool subfolders,
                                                     std::vector<std::string>& unreadable) = 0;
};

IShellLinks& ShellLinks();
IShellLinks* SetShellLinks(IShellLinks* replacement);
// Systems without the Windows shell have no shortcut files: none are found.
IShellLinks& NativeShellLinks();

}  // namespace qv::platform
