#include "ui/win32/Win32RunTiming.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/Console.h"
#include "platform/win32/WideString.h"

namespace qv::ui::win32 {

using platform::win32::Widen;

namespace {

// Set to a file name to have every test run log how long it took to probe,
// fill and draw the list, and how often the list was drawn.
constexpr const char* TimingLogVariable = "QUORVEL_TIMING_LOG";

double Milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

void TRunTiming::CountPaints(HWND list) {
  SetWindowSubclass(list, ListPaintCounter, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TRunTiming::ListPaintCounter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
  if (message == WM_PAINT) ++reinterpret_cast<TRunTiming*>(data)->FListPaints;
  return DefSubclassProc(window, message, wParam, lParam);
}

void TRunTiming::Run(HWND window, const std::function<std::size_t()>& command) {
  std::string logFile;
  if (!platform::ReadEnvironmentVariable(TimingLogVariable, logFile) || logFile.empty()) {
    command();
    return;
  }
  using Clock = std::chrono::steady_clock;
  FListPaints = 0;
  const auto start = Clock::now();
  const std::size_t rows = command();
  const auto filled = Clock::now();
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const auto drawn = Clock::now();
  if (FILE* log = _wfopen(Widen(logFile).c_str(), L"a")) {
    std::fprintf(log, "rows=%zu run_and_fill_ms=%.1f drawn_ms=%.1f list_paints=%d\n", rows, Milliseconds(start, filled),
                 Milliseconds(start, drawn), FListPaints);
    std::fclose(log);
  }
}

}  // namespace qv::ui::win32
