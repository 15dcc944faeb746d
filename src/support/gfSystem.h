#pragma once
// The system's special folders, one registry string and the shell's "open".
// Lookups report failure as an empty text or false.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/System.h"

namespace qv {

// Special-folder kinds. The order is fixed; SystemFolderCsidl gives each kind's
// shell folder number, which is not its ordinal from DesktopDirectory on.
enum class TSystemFolder : std::uint8_t {
  Desktop,
  Internet,
  Programs,
  Controls,
  Printers,
  Personal,
  Favorites,
  Startup,
  Recent,
  SendTo,
  BitBucket,
  StartMenu,
  DesktopDirectory,
  Drives,
  Network,
  NetHood,
  Fonts,
  Templates,
  CommonStartMenu,
  CommonPrograms,
  CommonStartup,
  CommonDesktopDirectory,
  AppData,
  PrintHood,
  AltStartup,
  CommonAltStartup,
  CommonFavorites,
  InternetCache,
  Cookies,
  History,
  LocalAppData,
  CommonAppData,
  WinDir,
  SystemDir,
  ProgramFiles,
  MyPictures,
  User,
  CommonFiles,
  CommonTemplates,
  CommonDocuments,
  AdminTools,
};

inline constexpr std::size_t SystemFolderCount = static_cast<std::size_t>(TSystemFolder::AdminTools) + 1;

// CSIDL numbers by kind ordinal. AdminTools is the all-users folder (47), not
// the per-user one (48).
inline constexpr std::array<int, SystemFolderCount> SystemFolderCsidl = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 29, 30, 31, 32, 33, 34, 28, 35, 36, 37, 38, 39, 40, 43, 45, 46, 47,
};

// The folder with shell number Csidl, normalised; empty when it has no path.
std::string GetSpecialFolderPath(int Csidl);

// The folder of the given kind, normalised; empty when it has no path.
std::string GetSystemFolder(TSystemFolder Kind);

// A string value (unexpanded); empty on any failure, and always empty where the
// system has no registry.
std::string ReadRegistryString(platform::TRegistryRoot RootKey, const std::string& KeyPath,
                               const std::string& ValueName);

// Hands FileName to the shell. When the shell refuses an .htm file, the
// system's "open with" choice is offered instead where one exists.
bool ShellOpen(const std::string& FileName, const std::string& Params, const std::string& Directory, int ShowCmd,
               const std::string& Verb);

}  // namespace qv
