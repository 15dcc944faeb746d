// The process table of a Linux system, from /proc: each process's command
// name (comm) and the file name of its first argument, since a program may be
// started under a name longer than comm keeps.

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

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

// The parent's id from /proc/PID/stat: the fourth field, after the command
// name in parentheses (which may itself hold spaces and parentheses); 0 when
// it cannot be read.
long ParentOf(const std::string& pid) {
  const std::string stat = ReadSmallFile("/proc/" + pid + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 4 >= stat.size()) return 0;
  return std::strtol(stat.c_str() + end + 4, nullptr, 10);
}

// The ancestor that ProcessAncestorVariable names; 0 when it names none.
long Ancestor() {
  const char* text = std::getenv(ProcessAncestorVariable);
  return text && IsNumber(text) ? std::strtol(text, nullptr, 10) : 0;
}

// Whether the process descends from the ancestor (or is it), following the
// parents that the table read.
bool DescendsFrom(long pid, long ancestor, const std::map<long, long>& parents) {
  for (int depth = 0; pid > 0 && depth < 1024; ++depth) {
    if (pid == ancestor) return true;
    const auto parent = parents.find(pid);
    if (parent == parents.end()) return false;
    pid = parent->second;
  }
  return false;
}

class TPosixProcessTable final : public IProcessTable {
 public:
  std::vector<std::string> ProgramNames() override {
    std::vector<std::string> pids;
    {
      const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
      if (!proc) return {};
      while (const dirent* entry = readdir(proc.get())) {
        if (IsNumber(entry->d_name)) pids.emplace_back(entry->d_name);
      }
    }
    if (const long ancestor = Ancestor()) {
      std::map<long, long> parents;
      for (const std::string& pid : pids) parents[std::stol(pid)] = ParentOf(pid);
      std::erase_if(pids, [&](const std::string& pid) { return !DescendsFrom(std::stol(pid), ancestor, parents); });
    }
    std::vector<std::string> names;
    for (const std::string& pid : pids) {
      const std::string folder = "/proc/" + pid + "/";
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
