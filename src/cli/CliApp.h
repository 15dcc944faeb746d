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

namespace qv::cli {

// Runs the command line (program first) and returns the exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::cli
