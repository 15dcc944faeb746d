#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/posix/XdgFolders.h"

extern char** environ;

namespace qv::platform::posix {

namespace {

// The XDG base-directory rules count only absolute paths; anything else is
// treated as unset.
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  std::string result = folder;
  while (!result.empty() && result.back() == '/') result.pop_back();
  return result + "/" + name;
}

std::string CommonConfigDir(const TXdgEnvironment& env) {
  std::size_t start = 0;
  while (start <= env.ConfigDirs.size()) {
    std::size_t end = env.ConfigDirs.find(':', start);
    if (end == std::string::npos) end = env.ConfigDirs.size();
    const std::string entry = env.ConfigDirs.substr(start, end - start);
    if (IsAbsolute(entry)) return entry;
    start = end + 1;
  }
  return "/etc/xdg";
}

std::string DataHome(const TXdgEnvironment& env) {
  return IsAbsolute(env.DataHome) ? env.DataHome : JoinPath(env.Home, ".local/share");
}

std::string UserDirOrDefault(std::string_view userDirs, std::string_view name, const std::string& fallback,
                             const std::string& home) {
  std::string dir = XdgUserDir(userDirs, name, home);
  return dir.empty() ? JoinPath(home, fallback) : dir;
}

void SkipBlanks(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

// One line of user-dirs.dirs: XDG_<name>_DIR="$HOME/..." or ="/...". Other
// forms are not part of the format and are skipped.
std::string ParseUserDirLine(std::string_view line, std::string_view key, const std::string& home) {
  std::size_t pos = 0;
  SkipBlanks(line, pos);
  if (line.substr(pos, key.size()) != key) return std::string();
  pos += key.size();
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return std::string();
  ++pos;
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '"') return std::string();
  ++pos;
  std::string value;
  for (; pos < line.size() && line[pos] != '"'; ++pos) {
    if (line[pos] == '\\' && pos + 1 < line.size()) ++pos;
    value += line[pos];
  }
  constexpr std::string_view homeVar = "$HOME";
  if (value.compare(0, homeVar.size(), homeVar) == 0 &&
      (value.size() == homeVar.size() || value[homeVar.size()] == '/')) {
    if (home.empty()) return std::string();
    return home + value.substr(homeVar.size());
  }
  return IsAbsolute(value) ? value : std::string();
}

}  // namespace

std::string XdgConfigHome(const TXdgEnvironment& env) {
  return IsAbsolute(env.ConfigHome) ? env.ConfigHome : JoinPath(env.Home, ".config");
}

std::string XdgUserDir(std::string_view userDirs, std::string_view name, const std::string& home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::string result;
  std::size_t start = 0;
  while (start < userDirs.size()) {
    std::size_t end = userDirs.find('\n', start);
    if (end == std::string_view::npos) end = userDirs.size();
    // The last usable line wins, as in a shell that sources the file.
    if (std::string dir = ParseUserDirLine(userDirs.substr(start, end - start), key, home); !dir.empty()) {
      result = std::move(dir);
    }
    start = end + 1;
  }
  return result;
}

// Shell folder number -> freedesktop folder:
//    0 Desktop, 16 DesktopDirectory  XDG_DESKTOP_DIR, default ~/Desktop
//    5 Personal                      XDG_DOCUMENTS_DIR, default ~/Documents
//    7 Startup                       <config home>/autostart
//   21 Templates                     XDG_TEMPLATES_DIR, default ~/Templates
//   24 CommonStartup                 <common config dir>/autostart (/etc/xdg/autostart)
//   26 AppData                       $XDG_CONFIG_HOME, default ~/.config
//   28 LocalAppData                  $XDG_DATA_HOME, default ~/.local/share
//   35 CommonAppData                 first absolute entry of $XDG_CONFIG_DIRS, default /etc/xdg
//   38 ProgramFiles                  /usr/local
//   39 MyPictures                    XDG_PICTURES_DIR, default ~/Pictures
//   40 User                          the home folder
//   anything else (virtual folders, Windows and system folders, common
//   documents/templates, ...)        empty: there is no counterpart
std::string XdgSpecialFolder(int csidl, const TXdgEnvironment& env, std::string_view userDirs) {
  switch (csidl) {
    case 0:
    case 16: return UserDirOrDefault(userDirs, "DESKTOP", "Desktop", env.Home);
    case 5: return UserDirOrDefault(userDirs, "DOCUMENTS", "Documents", env.Home);
    case 7: return JoinPath(XdgConfigHome(env), "autostart");
    case 21: return UserDirOrDefault(userDirs, "TEMPLATES", "Templates", env.Home);
    case 24: return JoinPath(CommonConfigDir(env), "autostart");
    case 26: return XdgConfigHome(env);
    case 28: return DataHome(env);
    case 35: return CommonConfigDir(env);
    case 38: return "/usr/local";
    case 39: return UserDirOrDefault(userDirs, "PICTURES", "Pictures", env.Home);
    case 40: return env.Home;
    default: return std::string();
  }
}

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : std::string();
}

TXdgEnvironment ReadXdgEnvironment() {
  TXdgEnvironment env;
  env.Home = EnvironmentValue("HOME");
  if (env.Home.empty()) {
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) env.Home = account->pw_dir;
  }
  env.ConfigHome = EnvironmentValue("XDG_CONFIG_HOME");
  env.DataHome = EnvironmentValue("XDG_DATA_HOME");
  env.ConfigDirs = EnvironmentValue("XDG_CONFIG_DIRS");
  return env;
}

std::string ReadUserDirsFile(const TXdgEnvironment& env) {
  const std::string configHome = XdgConfigHome(env);
  if (configHome.empty()) return std::string();
  // Read as every settings file is: a pipe or device there must not hang start-up.
  std::string text;
  constexpr std::size_t MaxSize = 1 << 20;
  return NativeFileSystem().ReadFile(configHome + "/user-dirs.dirs", text, MaxSize) == 0 ? text : std::string();
}

// Collects the child in the background so it leaves no zombie, without making
// the caller wait for it.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays a zombie until this process ends.
  }
}

class TPosixSystem final : public ISystem {
 public:
  std::string SpecialFolderPath(int csidl) override {
    const TXdgEnvironment env = ReadXdgEnvironment();
    return XdgSpecialFolder(csidl, env, ReadUserDirsFile(env));
  }

  std::string ExecutablePath() override {
    std::vector<char> buffer(256);
    while (true) {
      const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (length < 0) return std::string();
      if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
      buffer.resize(buffer.size() * 2);
    }
  }

  std::string ReadRegistryString(TRegistryRoot, const std::string&, const std::string&) override {
    return std::string();
  }

  // xdg-open takes one target and no verb, parameters or show state.
  bool ShellOpen(const TShellOpenRequest& request) override {
    // A target starting with '-' would be read as an option.
    std::string target = request.FileName;
    if (!target.empty() && target.front() == '-') target.insert(0, "./");
    std::string program = "xdg-open";
    char* argv[] = {program.data(), target.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ready = true;
    if (!request.Directory.empty()) {
      ready = posix_spawn_file_actions_addchdir_np(&actions, request.Directory.c_str()) == 0;
    }
    pid_t pid = 0;
    const bool started = ready && posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (started) ReapInBackground(pid);
    return started;
  }

  // xdg-open has already had its try; the desktop offers no other chooser.
  void StartOpenWithForHtml() override {}

  std::uint32_t TickCount() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // counts from boot, like GetTickCount
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
  }
};

}  // namespace

}  // namespace qv::platform::posix

namespace qv::platform {

ISystem& NativeSystem() {
  static posix::TPosixSystem system;
  return system;
}

}  // namespace qv::platform
