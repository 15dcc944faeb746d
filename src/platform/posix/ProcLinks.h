#pragma once
// The links of /proc: what a process's descriptors and executable point to,
// and what it was started with, as far as this user may look.

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The arguments of a process ("self" or its id), its program first; empty
// where they cannot be read.
inline std::vector<std::string> ArgumentsOf(const std::string& process) {
  // The kernel keeps argv as NUL-terminated strings, one after the other.
  std::ifstream stream("/proc/" + process + "/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace qv::platform::posix
