// Press to answer: the time from a key press, sent through XTEST as xdotool
// sends it, until `quorvel-cli who` has printed its line about the press, on
// the X display of $DISPLAY. The presses alternate between a combination
// that another program holds (Ctrl+Alt+T, which scripts/bench has a helper
// hold) and one that nobody holds (Alt+Win+Z), which goes to a window of the
// bench's own with the keyboard focus. Prints the median and the spread of each.
//
//   who_bench [PRESSES]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "BenchTiming.h"

extern char** environ;

using namespace qv::bench;

namespace {

// quorvel-cli who, its standard output and error read through pipes.
class TWho {
 public:
  explicit TWho(int presses) {
    const std::string cli = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvel-cli").string();
    const std::string count = std::to_string(presses);
    std::vector<std::string> args = {cli, "who", "--count", count, "--timeout", "600"};
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&FPid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    FOut = out[0];
    FErr = err[0];
  }
  ~TWho() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    close(FOut);
    close(FErr);
  }
  TWho(const TWho&) = delete;
  TWho& operator=(const TWho&) = delete;

  // The next line of standard output (or of standard error), or empty when
  // none came within the time.
  std::string Line(int timeoutMs = 10000) { return NextLine(FOut, FOutText, timeoutMs); }
  std::string ErrorLine(int timeoutMs = 10000) { return NextLine(FErr, FErrText, timeoutMs); }

 private:
  static std::string NextLine(int fd, std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (std::size_t end; (end = text.find('\n')) == std::string::npos;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd readable{fd, POLLIN, 0};
      if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) return {};
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return {};
      text.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text.erase(0, end + 1);
    return line;
  }

  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  std::string FOutText;
  std::string FErrText;
};

struct TCombination {
  const char* Name;
  std::vector<xcb_keysym_t> Keysyms;  // modifiers first, the key last
};

// Presses and releases the keys as one would, in one go.
void Press(xcb_connection_t* connection, xcb_key_symbols_t* symbols, const TCombination& combination) {
  std::vector<xcb_keycode_t> keys;
  for (const xcb_keysym_t keysym : combination.Keysyms) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    keys.push_back(codes ? codes[0] : 0);
    std::free(codes);
  }
  for (const xcb_keycode_t key : keys)
    xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  xcb_flush(connection);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::cerr << "who_bench: cannot open the X display\n";
    return 1;
  }
  // The window that has the focus, as the terminal that runs the command line has.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  xcb_map_window(connection, window);
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);

  const TCombination combinations[] = {
      {"held (Alt+Ctrl+T)", {XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_t}},
      {"not held (Alt+Win+Z)", {XKB_KEY_Alt_L, XKB_KEY_Super_L, XKB_KEY_z}},
  };
  TWho who(2 * presses);
  if (who.ErrorLine().find("press the combinations") == std::string::npos) {
    std::cerr << "who_bench: quorvel-cli who did not start watching\n";
    return 1;
  }
  std::vector<double> times[2];
  for (int i = 0; i < 2 * presses; ++i) {
    const int which = i % 2;
    const auto start = Clock::now();
    Press(connection, symbols, combinations[which]);
    const std::string line = who.Line();
    times[which].push_back(Since(start));
    if (line.empty()) {
      std::cerr << "who_bench: no answer to " << combinations[which].Name << '\n';
      return 1;
    }
    if (i < 2) std::cout << "  answer: " << line << '\n';
    // The bench's own window's events are of no interest.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
  }
  std::cout << std::fixed << std::setprecision(1) << "quorvel-cli who, key press (XTEST) to its printed answer, "
            << presses << " presses each:\n";
  for (int which = 0; which < 2; ++which) {
    const std::vector<double>& t = times[which];
    std::cout << "  " << std::left << std::setw(22) << combinations[which].Name << std::right << " median " << Median(t)
              << " ms (min " << *std::min_element(t.begin(), t.end()) << ", 90th percentile " << Percentile(t, 0.9)
              << ", max " << *std::max_element(t.begin(), t.end()) << ")\n";
  }
  xcb_key_symbols_free(symbols);
  xcb_disconnect(connection);
  return 0;
}
