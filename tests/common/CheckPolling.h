#pragma once
// Waiting for other programs on a display: quorvel-cli's `check` asked again
// and again until the combinations are all held, or all free. Programs take
// their grabs some time after they start, and let go of them some time after
// they are told to.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace qv::testing {

// `check` runs quorvel-cli with the arguments and gives its standard output.
// Waits up to 30 s until every combination is held (with `held` false: every
// one is free) in `inARow` answers one after another, `pause` apart.
inline void WaitUntilCheckSays(const std::function<std::string(const std::vector<std::string>&)>& check,
                               const std::vector<std::string>& combinations, bool held, int inARow = 1,
                               std::chrono::milliseconds pause = std::chrono::milliseconds(200)) {
  std::vector<std::string> args = {"check", "--format", "json"};
  args.insert(args.end(), combinations.begin(), combinations.end());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int answers = 0;;) {
    const nlohmann::json answer = nlohmann::json::parse(check(args), nullptr, false);
    ASSERT_TRUE(answer.is_object());
    const bool all = answer["totals"]["active"] == (held ? answer["totals"]["tested"] : nlohmann::json(0));
    answers = all ? answers + 1 : 0;
    if (answers == inARow) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << (held ? "not everything was grabbed: " : "not everything was let go: ") << answer.dump();
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace qv::testing
