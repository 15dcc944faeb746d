#pragma once
// What a console program needs from the system: its arguments as UTF-8, and
// standard output that passes bytes through unchanged (CR LF stays CR LF).

#include <string>
#include <vector>

namespace qv::platform {

// The program's arguments, the program name first, as UTF-8.
std::vector<std::string> ConsoleArguments(int argc, char** argv);

// The command line as the system hands it to the process, without main's
// argc and argv: Windows keeps one text that each program splits by its own
// rules, POSIX keeps the arguments already split.
struct TProcessCommandLine {
  bool IsSplit = false;
  std::string Text;                    // Windows: the whole line, program name included
  std::vector<std::string> Arguments;  // POSIX: every argument, program name first
};
TProcessCommandLine ProcessCommandLine();
// Puts standard output and error into binary mode where the system has a text mode.
void PrepareConsoleOutput();
// The value of an environment variable; false when it is not set.
bool ReadEnvironmentVariable(const std::string& name, std::string& value);

}  // namespace qv::platform
