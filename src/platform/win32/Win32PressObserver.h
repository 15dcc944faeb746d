#pragma once
// Which program receives each key press on Windows: the hook library's
// WH_GETMESSAGE procedure runs in every GUI program while the observation
// lasts and reports to a message-only window of the observing thread. A
// 32-bit Quorvel on 64-bit Windows also starts the 64-bit helper, which sets
// the 64-bit library's hook for 64-bit programs. Everything goes with the
// observer: the hooks, the helper and the window; when the process dies, the
// system removes its hook and the helper sees its input end.

#include <memory>
#include <string>

#include "platform/PressWatch.h"

namespace qv::platform::win32 {

// Which hooks an observation sets, and where their files lie.
struct TWin32HookPlan {
  // The folder of the hook files, with its trailing delimiter.
  std::wstring Folder;
  // The hook library of this program's own bitness, set from this thread.
  bool HookHere = true;
  // The 64-bit helper, for the 64-bit programs that a 32-bit library cannot enter.
  bool Helper = false;
};

// The executable's folder; the helper where this is a 32-bit program on 64-bit Windows.
TWin32HookPlan NativeHookPlan();

// Throws EObservationUnavailable, saying why, where the hook cannot be set
// or another observation runs.
std::unique_ptr<IPressObserver> CreateWin32PressObserver(const TObserveOptions& options, const TWin32HookPlan& plan);

}  // namespace qv::platform::win32
