#pragma once
// Where the Windows special folders live on a freedesktop system. Pure
// functions of the environment, so they can be checked without a real home.

#include <string>
#include <string_view>

namespace qv::platform::posix {

// The environment the lookups depend on; an unset variable is an empty text.
struct TXdgEnvironment {
  std::string Home;        // $HOME, or the account's home folder
  std::string ConfigHome;  // $XDG_CONFIG_HOME
  std::string DataHome;    // $XDG_DATA_HOME
  std::string ConfigDirs;  // $XDG_CONFIG_DIRS
};

// $XDG_CONFIG_HOME when absolute, else ~/.config; empty without a home.
std::string XdgConfigHome(const TXdgEnvironment& env);

// The folder that user-dirs.dirs (its contents in userDirs) gives for
// XDG_<name>_DIR, with $HOME expanded; empty when it names none usable.
std::string XdgUserDir(std::string_view userDirs, std::string_view name, const std::string& home);

// The folder standing in for shell folder number csidl; empty when the
// system has no such folder.
std::string XdgSpecialFolder(int csidl, const TXdgEnvironment& env, std::string_view userDirs);

}  // namespace qv::platform::posix
