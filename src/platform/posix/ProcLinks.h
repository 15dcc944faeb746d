#pragma once
// The links of /proc: what a process's descriptors and executable point to,
// as far as this user may look.

#include <unistd.h>

#include <string>

namespace qv::platform::posix {

// The target of a symbolic link; empty when it cannot be read.
inline std::string ReadLink(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The executable of a process; empty for another user's or one that has ended.
inline std::string ExecutableOf(long pid) {
  return pid > 0 ? ReadLink("/proc/" + std::to_string(pid) + "/exe") : std::string();
}

}  // namespace qv::platform::posix
