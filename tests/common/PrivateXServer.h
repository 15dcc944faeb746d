#pragma once
// A virtual X display of a test's own (Xvfb), never the user's: started for
// one test, pointed to by DISPLAY while it runs, stopped afterwards.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qv::testing {

// Full path of a program on PATH, or empty. The process runner takes paths.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Sets or (with nullopt) removes an environment variable for this scope.
class TScopedEnv {
 public:
  TScopedEnv(const std::string& name, const std::optional<std::string>& value) : FName(name) {
    if (const char* old = std::getenv(name.c_str())) FOld = old;
    Apply(value);
  }
  ~TScopedEnv() { Apply(FOld); }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(FName.c_str(), value->c_str(), 1);
    } else {
      unsetenv(FName.c_str());
    }
  }
  std::string FName;
  std::optional<std::string> FOld;
};

// A display name where no server listens.
inline std::string UnusedDisplay() {
  for (int number = 5000;; ++number) {
    const std::string n = std::to_string(number);
    struct stat info {};
    if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 && stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0) {
      return ":" + n;
    }
  }
}

// A connection to $DISPLAY. A server in the middle of a reset (a bare one whose
// last client has just left) turns new clients away for a moment.
inline xcb_connection_t* ConnectWhenReady() {
  for (int attempt = 0;; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection) || attempt == 100) return connection;
    xcb_disconnect(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

class TPrivateXServer {
 public:
  // resetsWhenIdle: the server resets itself whenever its last client leaves,
  // as a bare X server does (for the tests about that); otherwise it keeps its
  // state.
  // standardError: where the server writes its messages (and, asked for it,
  // its list of grabs).
  // arguments: more of the server's options ("-extension", "RECORD").
  explicit TPrivateXServer(bool resetsWhenIdle = false, const std::string& standardError = "/dev/null",
                           const std::vector<std::string>& arguments = {}) {
    Start(resetsWhenIdle, standardError, arguments);
  }
  ~TPrivateXServer() {
    FDisplayVariable.reset();
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (waitpid(FPid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(FPid, SIGKILL);
          waitpid(FPid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  TPrivateXServer(const TPrivateXServer&) = delete;
  TPrivateXServer& operator=(const TPrivateXServer&) = delete;

  bool Running() const { return !FDisplay.empty(); }
  // Kills the server at once, as a crash would; its clients lose their connection.
  void Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  // ":N", also in DISPLAY while the object lives.
  const std::string& Display() const { return FDisplay; }
  const std::string& Failure() const { return FFailure; }

 private:
  void Start(bool resetsWhenIdle, const std::string& standardError, const std::vector<std::string>& arguments) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
      FFailure = "Xvfb is not on PATH (package xvfb)";
      return;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      FFailure = "pipe failed";
      return;
    }
    // The server writes its display number to descriptor 3 once it accepts clients.
    int writeEnd = fds[1];
    if (writeEnd == 3) writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, standardError.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    // Without -noreset the server forgets a changed keyboard layout as soon as
    // its last client (the program that changed it, say) disconnects.
    std::vector<std::string> args = {xvfb,       "-displayfd", "3", "-nolisten", "tcp",
                                     "-noreset", "-screen",    "0", "640x480x24"};
    if (resetsWhenIdle) std::erase(args, "-noreset");
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&FPid, xvfb.c_str(), &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (writeEnd != fds[1]) close(writeEnd);
    std::string number;
    while (FPid > 0) {
      pollfd readable{fds[0], POLLIN, 0};
      if (poll(&readable, 1, 20000) <= 0) break;
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (FPid <= 0 || number.empty()) {
      FFailure = "Xvfb did not start";
      return;
    }
    FDisplay = ":" + number;
    FDisplayVariable = std::make_unique<TScopedEnv>("DISPLAY", FDisplay);
  }

  pid_t FPid = -1;
  std::string FDisplay;
  std::string FFailure;
  std::unique_ptr<TScopedEnv> FDisplayVariable;
};

// Base of the tests that need a display: each test gets a fresh one.
class TPrivateXServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer = std::make_unique<TPrivateXServer>(false, FServerStandardError);
    ASSERT_TRUE(FServer->Running()) << FServer->Failure();
  }
  void TearDown() override { FServer.reset(); }

  const std::string& Display() const { return FServer->Display(); }

  // Set before SetUp to keep what the server writes.
  std::string FServerStandardError = "/dev/null";

 private:
  std::unique_ptr<TPrivateXServer> FServer;
};

}  // namespace qv::testing
