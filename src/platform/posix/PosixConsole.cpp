#include <csignal>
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

// A write to a connection whose other end has gone (the X server of a session
// that ended, a window manager's socket) would kill the process with SIGPIPE;
// ignored, the write fails and the program ends with its own message and status.
void PrepareConsoleOutput() { std::signal(SIGPIPE, SIG_IGN); }

bool ReadEnvironmentVariable(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (!text) return false;
  value = text;
  return true;
}

}  // namespace qv::platform
