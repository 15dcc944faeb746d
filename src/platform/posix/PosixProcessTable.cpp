// The process table of a Linux system, from /proc: each process's command
// name (comm) and the file name of its first argument, since a program may be
// started under a name longer than comm keeps.

#include <dirent.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/ProcessTable.h"

namespace qv::platform {

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name) {
    if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
  }
  return true;
}

class TPosixProcessTable final : public IProcessTable {
 public:
  std::vector<std::string> ProgramNames() override {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return names;
    while (const dirent* entry = readdir(proc.get())) {
      if (!IsNumber(entry->d_name)) continue;
      const std::string folder = std::string("/proc/") + entry->d_name + "/";
      std::string comm = ReadSmallFile(folder + "comm");
      while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
      if (!comm.empty()) names.push_back(comm);
      // The first argument ends at the first zero byte.
      const std::string cmdline = ReadSmallFile(folder + "cmdline");
      const std::string first = cmdline.substr(0, cmdline.find('\0'));
      const std::size_t slash = first.find_last_of('/');
      const std::string base = slash == std::string::npos ? first : first.substr(slash + 1);
      if (!base.empty() && base != comm) names.push_back(base);
    }
    return names;
  }
};

}  // namespace

IProcessTable& NativeProcessTable() {
  static TPosixProcessTable table;
  return table;
}

}  // namespace qv::platform
