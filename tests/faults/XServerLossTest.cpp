// The X server goes away in the middle of a full run of quorvel-cli: the
// command line ends within two seconds with exit status 3 and one line that
// says so. It neither hangs nor dies of a signal.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/PrivateXServer.h"
#include "platform/SystemProbes.h"
#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// True when the process has a socket open: the probe's connection to the display.
bool HasSocket(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return false;
  bool found = false;
  while (dirent* entry = readdir(fds)) {
    char target[64] = {};
    const std::string link = folder + "/" + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).starts_with("socket:")) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

// A full run (every chord over every key group) on the display in DISPLAY,
// with its output in files of the temporary folder.
class TFullRun {
 public:
  explicit TFullRun(const TTempFolder& temp) : FOut(temp.Text("out")), FErr(temp.Text("err")) {
    std::vector<std::string> args = {BuildExecutable("quorvel-cli"), "test", "--chords", "all", "--groups", "all"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The real probe, whatever the environment of the test says.
    std::vector<char*> env;
    for (char** var = environ; *var; ++var) {
      if (!std::string(*var).starts_with("QUORVEL_NULL_PROBE=")) env.push_back(*var);
    }
    env.push_back(nullptr);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TFullRun() {
    if (FPid > 0 && !FStatus) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  TFullRun(const TFullRun&) = delete;
  TFullRun& operator=(const TFullRun&) = delete;

  pid_t Pid() const { return FPid; }

  // Waits until the run connected to the display; false when it ended first.
  bool WaitForConnection() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (HasSocket(FPid)) return true;
      if (Ended()) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  // Waits until the run ends, at most timeout; the wait status, or none.
  std::optional<int> WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!Ended() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FStatus;
  }

  std::string Out() const { return ReadBytes(FOut); }
  std::string Err() const { return ReadBytes(FErr); }

 private:
  bool Ended() {
    if (FStatus) return true;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) FStatus = status;
    return FStatus.has_value();
  }

  std::string FOut;
  std::string FErr;
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

constexpr int FullRunRows = 16 * 125;

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// A display of its own with a program that holds Ctrl+Alt+T, so that a run
// that answers without a display cannot pass for one that finished.
class TDisplayWithHolder {
 public:
  TDisplayWithHolder() : FHolder({BuildExecutable("x11_hotkey_holder"), "ctrl+alt:t"}) {}
  bool Ready() { return FServer.Running() && FHolder.WaitForLine("ready"); }
  std::string Failure() const { return FServer.Failure() + FHolder.Output(); }
  const std::string& Display() const { return FServer.Display(); }
  void Kill() { FServer.Kill(); }

 private:
  TPrivateXServer FServer;  // first: the holder connects to it
  TBackgroundProcess FHolder;
};

TEST(XServerLoss, MidRunTheCommandLineExitsThreeWithinTwoSeconds) {
  TTempFolder temp;
  // What a full run prints, and how long it keeps its connection, on a
  // display that stays.
  std::string results;
  Clock::duration connected{};
  {
    TDisplayWithHolder display;
    ASSERT_TRUE(display.Ready()) << display.Failure();
    // A loaded machine can look away for the whole run: then it is timed again.
    std::optional<TFullRun> run;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      run.emplace(temp);
      if (run->WaitForConnection()) break;
      ASSERT_LT(attempt, 5) << "never seen connected: " << run->Err();
    }
    const auto start = Clock::now();
    const std::optional<int> status = run->WaitForEnd(std::chrono::seconds(60));
    connected = Clock::now() - start;
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run->Err();
    results = run->Out();
    ASSERT_EQ(Lines(results), 1 + FullRunRows);
    ASSERT_NE(results.find("Alt+Ctrl\tT\tYes\t"), std::string::npos) << "the holder's hotkey is not seen as held";
  }
  const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(connected).count();
  std::printf("a full run stays connected for %lld us\n", static_cast<long long>(microseconds));

  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  int lost = 0;
  int finished = 0;
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TDisplayWithHolder display;
    ASSERT_TRUE(display.Ready()) << display.Failure();
    TFullRun run(temp);
    if (!run.WaitForConnection()) {
      // A loaded machine can look away for the few milliseconds the whole run
      // takes: then the run must simply have finished with the same results.
      const std::optional<int> status = run.WaitForEnd(std::chrono::seconds(2));
      ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.Err();
      EXPECT_EQ(run.Out(), results);
      ++finished;
      continue;
    }
    // Somewhere in the first six tenths of the run: mostly while it probes.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (microseconds * 6 / 10 + 1)));
    display.Kill();
    const auto killed = Clock::now();
    const std::optional<int> status = run.WaitForEnd(std::chrono::seconds(2));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
    ASSERT_TRUE(status) << "still running 2 s after the display went away";
    ASSERT_FALSE(WIFSIGNALED(*status)) << "killed by signal " << WTERMSIG(*status) << "; " << run.Err();
    ASSERT_TRUE(WIFEXITED(*status));
    const std::string err = run.Err();
    if (WEXITSTATUS(*status) == 0) {
      // The probing was done before the display went: the same results.
      EXPECT_EQ(run.Out(), results) << err;
      ++finished;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(*status), 3) << err;
    // Lost while probing; or, just as the run connected, before the display was open.
    const std::string name = " the X display \"" + display.Display() + "\"\n";
    EXPECT_TRUE(err == "quorvel-cli: lost the connection to" + name || err == "quorvel-cli: cannot open" + name) << err;
    EXPECT_EQ(run.Out(), "") << "no results after a lost display";
    std::printf("round %d: exit 3 after %lld ms\n", round, static_cast<long long>(took));
    ++lost;
  }
  std::printf("%d runs lost their display, %d had finished probing\n", lost, finished);
  EXPECT_GT(lost, 0) << "no kill came in the middle of a run";
}

// The window keeps its probe from one run to the next: a display that went
// away in between is reported on the next question, also for keys the probe
// never looked up, and not taken for an answer.
TEST(XServerLoss, AProbeWhoseDisplayWentAwayRaisesOnTheNextQuestion) {
  TDisplayWithHolder display;
  ASSERT_TRUE(display.Ready()) << display.Failure();
  const std::shared_ptr<platform::IHotkeyProbe> probe = platform::CreateNativeProbes().Probe;
  constexpr std::uint16_t Alt = 0x1, Ctrl = 0x2;
  EXPECT_TRUE(probe->IsHeld({Alt | Ctrl, 'T'}));
  display.Kill();
  const std::vector<platform::THotkey> hotkeys = {{Alt | Ctrl, 'T'}, {Ctrl, 'B'}, {Alt, 0x70}};
  EXPECT_THROW(probe->AreHeld(hotkeys), platform::EProbeUnavailable);
  EXPECT_THROW(probe->IsHeld({Ctrl, 'D'}), platform::EProbeUnavailable);
}

}  // namespace
}  // namespace qv::testing
