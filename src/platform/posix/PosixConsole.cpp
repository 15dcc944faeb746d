#include <cstdlib>

#include "platform/Console.h"
#include "platform/posix/ProcLinks.h"

namespace qv::platform {

std::vector<std::string> ConsoleArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

TProcessCommandLine ProcessCommandLine() {
  TProcessCommandLine line;
  line.IsSplit = true;
  line.Arguments = posix::ArgumentsOf("self");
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
