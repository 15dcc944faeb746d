#pragma once
// quorvel-cli who: which program holds a combination.
//   who --list  probes the chosen combinations, then asks the system which
//               programs hold the held ones. Where the system names a holder
//               (the X server's own list of grabs) the answer is exact;
//               on Windows Quorvel presses each held combination itself,
//               with every holder kept from acting, and the hook names the
//               program that takes it; elsewhere the likely owner from what
//               programs declare stands, as test and check give it.
//   who         watches which program receives each combination the user
//               presses, until enough presses or the time is up.

#include <string>

#include "cli/CliCommand.h"

namespace CLI {
class App;
}

namespace qv::cli {

struct TWhoOptions {
  bool List = false;
  int Count = 1;
  std::string Timeout = "30";
  std::string Chords;
  std::string Groups;
  std::string Format = "text";
  // Let the holder act on an observed press where the system could keep it
  // from doing so (Windows).
  bool LetThrough = false;
  // With --list where holders are named by pressing: go on without asking
  // when programs with higher rights run.
  bool Yes = false;
};

// Adds the command and its options to the command line's parser.
CLI::App* AddWhoCommand(CLI::App& app, TWhoOptions& options);

// --list: one line (text) or one object (json) per held combination; ecDone.
// Otherwise one per press; ecDone after Count presses or the time-out,
// ecUnavailable where the system cannot be watched.
int RunWho(TCliContext& context, const TWhoOptions& options);

}  // namespace qv::cli
