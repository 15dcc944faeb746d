#pragma once
// Ends a program's message loop when its standard input reaches its end: the
// way a program started with a pipe for its input learns that whoever holds
// the other end is done with it, or died.

#include <windows.h>

namespace qv::platform::win32 {

// A thread procedure: reads standard input to its end, then posts WM_QUIT to
// the thread whose id it was given. Only for a pipe: a console would wait
// for the user, and the null device ends at once.
inline DWORD WINAPI QuitWhenInputEnds(LPVOID threadId) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
  }
  PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(threadId)), WM_QUIT, 0, 0);
  return 0;
}

}  // namespace qv::platform::win32
