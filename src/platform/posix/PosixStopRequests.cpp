// SIGINT and SIGTERM as requests to stop. The handler only notes the request
// and writes a byte into a pipe, so that a wait in poll() wakes at once however
// long it was meant to last; everything else happens on the main thread.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>

#include "platform/Console.h"

namespace qv::platform {

namespace {

constexpr int CaughtSignals[] = {SIGINT, SIGTERM};
constexpr int CaughtCount = sizeof(CaughtSignals) / sizeof(CaughtSignals[0]);

volatile std::sig_atomic_t gRequested = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
struct sigaction gPrevious[CaughtCount];
bool gCaught[CaughtCount] = {};

extern "C" void NoteStopRequest(int) {
  const int savedErrno = errno;
  gRequested = 1;
  // From now on a request takes its usual course: a second Ctrl+C ends a hung program.
  for (int i = 0; i < CaughtCount; ++i) {
    if (gCaught[i]) sigaction(CaughtSignals[i], &gPrevious[i], nullptr);
  }
  if (gWakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gWakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TStopRequests::TStopRequests() {
  gRequested = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
  struct sigaction action {};
  action.sa_handler = NoteStopRequest;
  sigemptyset(&action.sa_mask);
  for (const int signal : CaughtSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < CaughtCount; ++i) {
    struct sigaction current {};
    sigaction(CaughtSignals[i], nullptr, &current);
    // A shell starts a background job with SIGINT ignored, so that Ctrl+C in the
    // terminal does not reach it.
    if (CaughtSignals[i] == SIGINT && current.sa_handler == SIG_IGN) continue;
    gCaught[i] = sigaction(CaughtSignals[i], &action, &gPrevious[i]) == 0;
  }
}

TStopRequests::~TStopRequests() {
  for (int i = 0; i < CaughtCount; ++i) {
    if (gCaught[i]) sigaction(CaughtSignals[i], &gPrevious[i], nullptr);
    gCaught[i] = false;
  }
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

bool TStopRequests::Requested() const { return gRequested != 0; }

bool TStopRequests::WaitFor(std::chrono::milliseconds time) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + time;
  while (!Requested()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wake{gWakeRead, POLLIN, 0};
    // Without the pipe (it could not be made) a signal still cuts the wait short: poll fails with EINTR.
    poll(&wake, gWakeRead >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left, INT_MAX)));
  }
  return true;
}

}  // namespace qv::platform
