#pragma once
// quorvel-cli watch: probes the chosen combinations again and again and prints
// a line with the time whenever one becomes held or free, until the user stops it.

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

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

// Seconds between rounds, to the millisecond: decimal digits with at most one
// point ("1", "0.25", ".5"), from 0.001 to 86400 (a day). Raises EUsageError
// naming the option and the text for anything else.
std::chrono::milliseconds ParseInterval(const std::string& text, const std::string& option = "--interval");

// Watches until a stop is requested (Ctrl+C), then returns ecDone.
int RunWatch(const std::vector<std::string>& args, const TWatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qv::cli
