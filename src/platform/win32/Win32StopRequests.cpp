// Ctrl+C, Ctrl+Break and the closing of the console window as requests to
// stop. The system calls the handler on a thread of its own; it only notes the
// request and sets an event that the main thread's wait watches.

#include <windows.h>

#include <atomic>

#include "platform/Console.h"

namespace qv::platform {

namespace {

std::atomic<bool> gRequested{false};
HANDLE gStopEvent = nullptr;     // manual reset: set once a stop is requested
HANDLE gStoppedEvent = nullptr;  // set when the catcher goes away

// The system ends the process as soon as the handler returns from the
// closing of its console (and after about five seconds in any case).
constexpr DWORD CloseGraceMs = 4000;

BOOL WINAPI NoteStopRequest(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  // A second request takes its usual course: the process ends.
  if (gRequested.exchange(true)) return FALSE;
  SetEvent(gStopEvent);
  if (type == CTRL_CLOSE_EVENT) WaitForSingleObject(gStoppedEvent, CloseGraceMs);
  return TRUE;
}

}  // namespace

TStopRequests::TStopRequests() {
  // Both events live as long as the process: the handler may still run on its
  // thread after the catcher is gone.
  if (!gStopEvent) gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!gStoppedEvent) gStoppedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(gStopEvent);
  ResetEvent(gStoppedEvent);
  gRequested = false;
  SetConsoleCtrlHandler(NoteStopRequest, TRUE);
}

TStopRequests::~TStopRequests() {
  SetConsoleCtrlHandler(NoteStopRequest, FALSE);
  SetEvent(gStoppedEvent);
}

bool TStopRequests::Requested() const { return gRequested; }

bool TStopRequests::WaitFor(std::chrono::milliseconds time) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + time;
  while (!Requested()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const DWORD wait = left >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(left);
    const DWORD woken = MsgWaitForMultipleObjects(1, &gStopEvent, FALSE, wait, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    } else if (woken == WAIT_FAILED) {
      Sleep(wait < 50 ? wait : 50);  // no event to wait on: look at the flag now and then
    }
  }
  return true;
}

}  // namespace qv::platform
