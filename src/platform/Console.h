#pragma once
// What a console program needs from the system: its arguments as UTF-8,
// standard output that passes bytes through unchanged (CR LF stays CR LF), and
// a way to stop a long-running command cleanly when the user asks.

#include <chrono>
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
// Puts standard output and error into binary mode where the system has a text
// mode; on POSIX, makes a write to a closed connection fail instead of
// killing the process (SIGPIPE).
void PrepareConsoleOutput();
// The value of an environment variable; false when it is not set.
bool ReadEnvironmentVariable(const std::string& name, std::string& value);

// The user's requests to stop a console program: Ctrl+C, and also SIGTERM on
// POSIX, Ctrl+Break and closing the console window on Windows. While an object
// of this class lives they no longer end the process on the spot; they are
// noted, and the program stops where it is safe to (never in the middle of a
// probe). A second request ends the process the usual way, for a program that
// hangs. A request the process was started to ignore (SIGINT of a background
// job, Ctrl+C in a new Windows process group) stays ignored. One object at a time.
class TStopRequests {
 public:
  TStopRequests();
  ~TStopRequests();
  TStopRequests(const TStopRequests&) = delete;
  TStopRequests& operator=(const TStopRequests&) = delete;

  bool Requested() const;
  // Waits until the time has passed (false) or a stop is requested (true).
  // On Windows the messages of the thread's windows are handled meanwhile, so
  // that a program sending to every window is not held up by ours.
  bool WaitFor(std::chrono::milliseconds time);
};

}  // namespace qv::platform
