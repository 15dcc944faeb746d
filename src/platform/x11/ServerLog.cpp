#include "platform/x11/ServerLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/ProcLinks.h"

namespace qv::platform::x11 {

namespace {

using posix::ReadLink;

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::vector<std::string> NumberedEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    if (IsDigits(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

// The process that has one of the sockets open; 0 when no process this user
// may look at has.
long SocketOwner(const std::set<unsigned long>& inodes) {
  for (const std::string& pid : NumberedEntries("/proc")) {
    const std::string fds = "/proc/" + pid + "/fd";
    for (const std::string& fd : NumberedEntries(fds)) {
      const std::string target = ReadLink(fds + "/" + fd);
      constexpr std::string_view prefix = "socket:[";
      if (target.compare(0, prefix.size(), prefix) != 0) continue;
      unsigned long inode = 0;
      const char* first = target.data() + prefix.size();
      std::from_chars(first, target.data() + target.size(), inode);
      if (inodes.count(inode)) return std::strtol(pid.c_str(), nullptr, 10);
    }
  }
  return 0;
}

std::string ProgramName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "the X server" : name;
}

}  // namespace

std::optional<int> LocalDisplayNumber(std::string_view display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return std::nullopt;
  std::string_view number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (!IsDigits(number) || number.size() > 6) return std::nullopt;
  int value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

std::set<unsigned long> DisplaySocketInodes(std::string_view procNetUnix, int displayNumber) {
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
  std::set<unsigned long> inodes;
  // "Num RefCount Protocol Flags Type St Inode Path": the path is the eighth field.
  std::istringstream lines{std::string(procNetUnix)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field[8];
    for (std::string& f : field) fields >> f;
    std::string path = field[7];
    if (!path.empty() && path[0] == '@') path.erase(0, 1);
    if (path != name || !IsDigits(field[6])) continue;
    inodes.insert(std::strtoul(field[6].c_str(), nullptr, 10));
  }
  return inodes;
}

std::optional<TServerLog> FindServerLog(std::string_view display, std::string& failure) {
  const std::optional<int> number = LocalDisplayNumber(display);
  if (!number) {
    failure = "the X server of \"" + std::string(display) + "\" runs on another machine; its log cannot be read here";
    return std::nullopt;
  }
  std::ifstream unixSockets("/proc/net/unix");
  std::stringstream text;
  text << unixSockets.rdbuf();
  if (const long pid = SocketOwner(DisplaySocketInodes(text.str(), *number))) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const std::string program = ProgramName(pid);
    // Xvfb and Xwayland write to their standard error; Xorg to the log file it keeps open.
    if (IsReadableFile(fds + "/2")) {
      return TServerLog{fds + "/2", "the standard error of " + program + " (pid " + std::to_string(pid) + ", " +
                                        ReadLink(fds + "/2") + ")"};
    }
    for (const std::string& fd : NumberedEntries(fds)) {
      const std::string target = ReadLink(fds + "/" + fd);
      if (target.size() > 4 && target.compare(target.size() - 4, 4, ".log") == 0 && IsReadableFile(fds + "/" + fd)) {
        return TServerLog{fds + "/" + fd, target};
      }
    }
  }
  // A server run by another user (root) cannot be looked into: Xorg's usual places.
  const std::string logName = "Xorg." + std::to_string(*number) + ".log";
  std::vector<std::string> places;
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/') {
    places.push_back(std::string(dataHome) + "/xorg/" + logName);
  }
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    places.push_back(std::string(home) + "/.local/share/xorg/" + logName);
  }
  places.push_back("/var/log/" + logName);
  for (const std::string& place : places) {
    if (IsReadableFile(place)) return TServerLog{place, place};
  }
  failure = "cannot find the X server's log: its standard error is no file this user may read, and there is no " +
            logName + " in the usual places";
  return std::nullopt;
}

TLogTail::TLogTail(const std::string& path) {
  // Not blocking: the path was a regular file when it was found, but may have
  // been swapped since.
  FFile = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FFile < 0) return;
  struct stat info {};
  if (fstat(FFile, &info) != 0 || !S_ISREG(info.st_mode) || lseek(FFile, 0, SEEK_END) < 0) {
    close(FFile);
    FFile = -1;
  }
}

TLogTail::~TLogTail() {
  if (FFile >= 0) close(FFile);
}

const std::string& TLogTail::Read() {
  constexpr std::size_t MaxText = 4u << 20;
  char buffer[65536];
  while (FFile >= 0 && FText.size() < MaxText) {
    const ssize_t length = read(FFile, buffer, sizeof buffer);
    if (length <= 0) break;
    FText.append(buffer, static_cast<std::size_t>(length));
  }
  return FText;
}

}  // namespace qv::platform::x11
