#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/Console.h"

namespace qv::platform {

std::vector<std::string> ConsoleArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

TProcessCommandLine ProcessCommandLine() {
  TProcessCommandLine line;
  line.IsSplit = true;
  // The kernel keeps argv as NUL-terminated strings, one after the other.
  std::ifstream stream("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    line.Arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return line;
}

void PrepareConsoleOutput() {}

bool ReadEnvironmentVariable(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (!text) return false;
  value = text;
  return true;
}

}  // namespace qv::platform
