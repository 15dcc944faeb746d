#pragma once
// quorvel-cli watch: probes the chosen combinations again and again and prints
// a line with the time whenever one becomes held or free, until the user stops it.

#include <string>

#include "cli/CliCommand.h"

namespace CLI {
class App;
}

namespace qv::cli {

struct TWatchOptions {
  std::string Chords;
  std::string Groups;
  std::string Interval = "1";
};

// Adds the command and its options to the command line's parser.
CLI::App* AddWatchCommand(CLI::App& app, TWatchOptions& options);

// Watches until a stop is requested (Ctrl+C), then returns ecDone.
int RunWatch(TCliContext& context, const TWatchOptions& options);

}  // namespace qv::cli
