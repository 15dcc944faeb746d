#pragma once
// How long the test command takes in the window, for the README's figures and
// the window's end-to-end test: with QUORVEL_TIMING_LOG=FILE set, every test
// run appends one line to FILE with the rows shown, the milliseconds from the
// command to the filled list and to the drawn list, and how often the list was
// painted. Without the variable a run is not timed.

#include <windows.h>

#include <cstddef>
#include <functional>

namespace qv::ui::win32 {

class TRunTiming {
 public:
  // Counts the paints of the list from now on; it must outlive the list.
  void CountPaints(HWND list);
  // Runs the test command, which answers how many rows it left in the list.
  // Timed, it is followed at once by the drawing of the whole window.
  void Run(HWND window, const std::function<std::size_t()>& command);

 private:
  static LRESULT CALLBACK ListPaintCounter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR data);

  int FListPaints = 0;
};

}  // namespace qv::ui::win32
