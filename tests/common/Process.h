#pragma once
// Starting the program's own executables from a test: run one to the end and
// collect its output, or keep one running in the background (a process that
// holds hotkeys, say) until the test is done with it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

using TEnvironment = std::map<std::string, std::string>;

struct TProcessResult {
  int ExitCode = -1;  // -1 when the process could not be started or timed out
  std::string Out;
  std::string Err;
};

// Folder of the running test executable, with a trailing delimiter.
std::string ExecutableDir();
// Path of one of the build's executables: they all sit in one folder.
std::string BuildExecutable(const std::string& bareName);
// The quorvel-cli that the integration tests start: the build's own, or the
// one that QV_TEST_CLI names, another build of the same sources (the shipped
// 32-bit program, run beside this 64-bit test build).
std::string CliExecutable();

// Runs argv[0] with the arguments, the current environment plus Extra (an empty
// value removes the variable), and no standard input. Kills it after timeoutMs.
TProcessResult RunProcess(const std::vector<std::string>& argv, const TEnvironment& extra = {}, int timeoutMs = 120000);

// The environment of a program run on the given X display with a home of its
// own and outside any desktop session (no session bus, no desktop settings, no
// Wayland, the real probe): only what the test itself sets up declares or
// holds hotkeys.
TEnvironment IsolatedSession(const std::string& display, const std::string& home);

// The variable that makes a quorvel-cli started by this test see only the
// processes that descend from the test (those it started), so that a program
// running elsewhere on the machine does not count as running.
TEnvironment::value_type OnlyThisTestsProcesses();

// A process that runs until the object is destroyed.
class TBackgroundProcess {
 public:
  TBackgroundProcess(const std::vector<std::string>& argv, const TEnvironment& extra = {});
  ~TBackgroundProcess();
  TBackgroundProcess(const TBackgroundProcess&) = delete;
  TBackgroundProcess& operator=(const TBackgroundProcess&) = delete;

  // Whether it started and still runs (a process that already ended says false).
  bool Started() const;
  // Its process id; 0 when it did not start.
  long Pid() const;
  // Waits until the process has printed a line equal to `line`; false when it
  // exited or the time ran out first.
  bool WaitForLine(const std::string& line, int timeoutMs = 30000);
  // Waits until its standard output so far satisfies `done`; false when it
  // exited or the time ran out first.
  bool WaitForOutput(const std::function<bool(const std::string&)>& done, int timeoutMs = 30000);
  // What it printed so far.
  std::string Output() const;
  // Standard output alone, so far.
  std::string StandardOutput() const;
  // What a user's Ctrl+C sends: SIGINT on POSIX; on Windows a Ctrl+C event on
  // the process's own console (every process started here gets one, hidden).
  // On Windows the test program swallows Ctrl+C from then on, since it shares
  // that console for a moment. False when it could not be sent.
  bool Interrupt();
  // Waits for the process to end and gives its exit status; -1 when it did not
  // end in time (it is killed then) or was ended by a signal.
  int WaitForExit(int timeoutMs = 30000);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace qv::testing
