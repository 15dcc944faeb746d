#pragma once
// quorvel-cli: the command-line front end for scripts.
//   test   probe every combination of the chosen chords and key groups, or report what
//          changed since a saved results file (--compare)
//   check  probe the combinations written on the command line, with their likely owners
//   diff   the combinations whose state differs between two saved results files
//   watch  probe the chosen combinations again and again and print each change
//   who    name the programs that hold the held combinations, where the system tells
//   owners list the hotkeys that known programs declare
//   groups list the key groups with their keys

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/HotkeyProbe.h"

namespace qv::cli {

inline constexpr const char* ProgramName = "quorvel-cli";

// Exit codes of the program.
enum TExitCode : int {
  ecDone = 0,         // done; for check: every combination is free; watch was asked to stop
  ecHeld = 1,         // check found a held combination
  ecChanged = 1,      // diff or test --compare found a combination that changed
  ecUsage = 2,        // a word of the command line is wrong, or a file holds no saved results
  ecUnavailable = 3,  // the system cannot be probed
  ecInternal = 4,     // an error the program did not expect: a fault of its own
};

// Runs the command line (program name first) and returns the exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Tells the user, on err, what the probe cannot see (if anything).
void WriteNotice(platform::IHotkeyProbe& probe, std::ostream& err);

}  // namespace qv::cli
