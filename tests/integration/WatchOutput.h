#pragma once
// Reading what `quorvel-cli watch` prints: one line per event, each beginning
// with the local time ("2024-05-17T14:03:09.250 ").

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/Process.h"

namespace qv::testing {

// The lines without their time. A line that does not begin with one is kept
// whole, so that a comparison shows it.
inline std::vector<std::string> WatchMessages(const std::string& out) {
  static const std::regex timed(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}) (.*))");
  std::vector<std::string> messages;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    messages.push_back(std::regex_match(line, match, timed) ? match[2].str() : line);
  }
  return messages;
}

// Waits until the watch has printed `count` lines in all.
inline bool WaitForWatchLines(TBackgroundProcess& watch, std::size_t count, int timeoutMs = 60000) {
  return watch.WaitForOutput(
      [count](const std::string& out) { return WatchMessages(out).size() >= count && out.back() == '\n'; }, timeoutMs);
}

}  // namespace qv::testing
