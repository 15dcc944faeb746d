#pragma once
// Which program receives each key press on Windows: the hook library's
// WH_GETMESSAGE procedure runs in every GUI program of this program's bitness
// while the observation lasts and reports to a message-only window of the
// observing thread. On 64-bit Windows the observer also starts the helper of
// the other bitness, which hooks the programs of that bitness with its own
// library. Everything goes with the observer: the hooks, the helper and the
// window; when the process dies, the system removes its hook and the helper
// sees its input end.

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
  // The helper to start (HookHelper32 or HookHelper64), for the programs of
  // its bitness; empty for none.
  std::wstring Helper;
};

// The executable's folder; on 64-bit Windows the helper of the other bitness.
TWin32HookPlan NativeHookPlan();

// Throws EObservationUnavailable, saying why, where the hook cannot be set
// or another observation runs.
std::unique_ptr<IPressObserver> CreateWin32PressObserver(const TObserveOptions& options, const TWin32HookPlan& plan);

}  // namespace qv::platform::win32
