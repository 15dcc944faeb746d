#pragma once
// What a console program needs from the system: its arguments as UTF-8, and
// standard output that passes bytes through unchanged (CR LF stays CR LF).

#include <string>
#include <vector>

namespace qv::platform {

// The program's arguments, the program name first, as UTF-8.
std::vector<std::string> ConsoleArguments(int argc, char** argv);
// Puts standard output and error into binary mode where the system has a text mode.
void PrepareConsoleOutput();
// The value of an environment variable; false when it is not set.
bool ReadEnvironmentVariable(const std::string& name, std::string& value);

}  // namespace qv::platform
