// Times whole processes as a script starts them, on the X display of $DISPLAY:
// quorvel-cli check, groups, info and a full test of 2000 combinations, and
// round_trip_grabs, which probes the same combinations one grab per round
// trip. Each round starts every program once, in turns, so that a change in
// the machine's load falls on all of them alike, each round in an order of its
// own, since a program always started right after round_trip_grabs was a
// millisecond or two slower than the same program elsewhere in the round.
// Prints the median wall time of each, from the start of the process until it
// has ended and its output has been read.
//
//   startup_bench [ROUNDS] [OTHER_QUORVEL_CLI...]
//
// Other builds' quorvel-cli join the turns, for a before and after under the
// same conditions; each is named "other N" by its place in the list.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"

extern char** environ;

using namespace qv::bench;

namespace {

struct TRun {
  std::string Output;  // standard output and error together
  int ExitCode = -1;
  double Milliseconds = 0;
};

TRun Run(const std::vector<std::string>& args) {
  TRun run;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned == 0) {
    char buffer[65536];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) run.Output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.Milliseconds = Since(start);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    run.Output = args[0] + " could not be started\n";
  }
  close(pipeEnds[0]);
  return run;
}

struct TCommand {
  int Build;  // 0 this build's quorvel-cli, N other N's, -1 the programs it is measured against
  std::string Title;
  std::vector<std::string> Args;
  int OtherAllowedExit;  // besides 0; -1 for none
};

long CountOf(const std::string& text, const std::string& part) {
  long count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::vector<std::string> clis = {(folder / "quorvel-cli").string()};
  for (int i = 2; i < argc; ++i) clis.push_back(std::filesystem::absolute(argv[i]).string());
  const std::string baseline = (folder / "round_trip_grabs").string();
  const std::string floor = (folder / "startup_floor").string();
  const std::string floorTitle = "startup_floor, quorvel-cli's libraries and nothing else";
  // The real probe, whatever the caller's environment says.
  unsetenv("QUORVEL_NULL_PROBE");

  const std::vector<std::string> testArgs = {"test", "--chords", "all", "--groups", "all", "--format", "tsv"};
  std::vector<TCommand> commands;
  for (std::size_t n = 0; n < clis.size(); ++n) {
    const std::string& cli = clis[n];
    const int build = static_cast<int>(n);
    // check answers 1 when the combination is held.
    commands.push_back({build, "check Ctrl+Alt+T", {cli, "check", "Ctrl+Alt+T"}, 1});
    commands.push_back({build, "groups", {cli, "groups"}, -1});
    commands.push_back({build, "info", {cli, "info"}, -1});
    std::vector<std::string> test = {cli};
    test.insert(test.end(), testArgs.begin(), testArgs.end());
    commands.push_back({build, "test --chords all --groups all --format tsv", test, -1});
  }
  commands.push_back({-1, floorTitle, {floor}, -1});
  commands.push_back({-1, "round_trip_grabs", {baseline}, -1});

  std::vector<std::vector<double>> times(commands.size());
  std::vector<std::string> lastOutput(commands.size());
  std::vector<std::size_t> order(commands.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 shuffler;
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (const std::size_t i : order) {
      const TRun run = Run(commands[i].Args);
      if (run.ExitCode != 0 && run.ExitCode != commands[i].OtherAllowedExit) {
        std::cerr << "startup_bench: " << commands[i].Args[0] << " " << commands[i].Title << " ended with "
                  << run.ExitCode << ":\n"
                  << run.Output;
        return 1;
      }
      times[i].push_back(run.Milliseconds);
      lastOutput[i] = run.Output;
    }
  }

  const char* display = std::getenv("DISPLAY");
  std::cout << "Whole processes on display " << (display ? display : "(none)") << ", median of " << rounds
            << " rounds taken in turns:\n"
            << std::fixed << std::setprecision(1);
  for (std::size_t n = 1; n < clis.size(); ++n) std::cout << "  other " << n << ": " << clis[n] << "\n";
  std::map<std::string, double> median;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const int build = commands[i].Build;
    const std::string program = build < 0    ? ""
                                : build == 0 ? "quorvel-cli "
                                             : "other " + std::to_string(build) + " quorvel-cli ";
    const double value = Median(times[i]);
    if (build <= 0) median[commands[i].Title] = value;
    std::cout << "  " << std::left << std::setw(62) << program + commands[i].Title << std::right << std::setw(8)
              << value << " ms\n";
  }

  const std::size_t test = 3;
  const std::size_t yardstick = commands.size() - 1;
  std::cout << "  check: " << lastOutput[0] << "  test: " << CountOf(lastOutput[test], "\tYes\t") << " of "
            << CountOf(lastOutput[test], "\r\n") - 1 << " held; round_trip_grabs: " << lastOutput[yardstick];
  const double check = median["check Ctrl+Alt+T"];
  const double full = median["test --chords all --groups all --format tsv"];
  const double ratio = median["round_trip_grabs"] / full;
  const double empty = median[floorTitle];
  std::cout << "quorvel-cli check Ctrl+Alt+T: " << check << " ms (" << (check < 25 ? "under" : "NOT under")
            << " 25 ms)\n"
            << "full test against one grab per round trip: " << std::setprecision(1) << ratio << "x faster ("
            << (ratio >= 10 ? "at least" : "NOT at least") << " 10x)\n"
            << "  10x allows a full test " << median["round_trip_grabs"] / 10 << " ms; starting a program with its "
            << "libraries takes " << empty << " ms of that here, the rest of the test " << full - empty << " ms\n";
  return 0;
}
