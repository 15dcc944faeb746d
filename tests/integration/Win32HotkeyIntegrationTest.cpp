// quorvel-cli with the real probe, while another program holds hotkeys.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/Process.h"
#include "platform/Win32HotkeyHolder.h"

namespace qv::testing {
namespace {

using platform::THotkey;
using TCombination = std::pair<unsigned, unsigned>;  // modifier flags, key code

TCombination Combination(const THotkey& hotkey) { return {hotkey.Modifiers, hotkey.KeyCode}; }

// The flags of a chord's display name, "(no modifier)" or "Alt+Ctrl" and so on.
unsigned ModifierFlags(const std::string& chord) {
  if (chord == "(no modifier)") return 0;
  unsigned flags = 0;
  std::istringstream names(chord);
  for (std::string name; std::getline(names, name, '+');) {
    if (name == "Alt") {
      flags |= 0x1;
    } else if (name == "Ctrl") {
      flags |= 0x2;
    } else if (name == "Shift") {
      flags |= 0x4;
    } else if (name == "Win") {
      flags |= 0x8;
    } else {
      ADD_FAILURE() << "unknown modifier in " << chord;
    }
  }
  return flags;
}

// One of each key group, under chords of every size.
const std::vector<THotkey> kHeld = {
    {0x3, 0x54},  // Alt+Ctrl+T
    {0x0, 0x7C},  // F13
    {0x8, 0x7B},  // Win+F12
    {0x6, 0xB3},  // Ctrl+Shift+Play/Pause
    {0x1, 0x0D},  // Alt+Enter
    {0xB, 0x37},  // Alt+Ctrl+Win+7
    {0x4, 0x65},  // Shift+Num 5
    {0xF, 0xBA},  // Alt+Ctrl+Shift+Win+; (US layout)
};

TEST(Win32HotkeyIntegration, CliTestMarksExactlyTheHeldCombinationsActive) {
  std::set<TCombination> held;
  for (const THotkey& hotkey : kHeld) held.insert(Combination(hotkey));
  std::set<TCombination> active;
  std::set<TCombination> inactive;
  {
    THotkeyHolder holder(kHeld);
    ASSERT_TRUE(holder.WaitUntilReady()) << holder.Output();

    const TProcessResult run =
        RunProcess({CliExecutable(), "test", "--chords", "all", "--groups", "all", "--format", "json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const nlohmann::json result = nlohmann::json::parse(run.Out);
    ASSERT_EQ(result["rows"].size(), 2000u);
    for (const nlohmann::json& row : result["rows"]) {
      const TCombination combination{ModifierFlags(row["modifiers"].get<std::string>()),
                                     row["keyCode"].get<unsigned>()};
      (row["active"].get<bool>() ? active : inactive).insert(combination);
    }
    EXPECT_EQ(active, held);
    EXPECT_EQ(result["totals"]["tested"], 2000);
    EXPECT_EQ(result["totals"]["active"], held.size());
    EXPECT_EQ(result["totals"]["inactive"], 2000 - held.size());
  }
  // A key in two groups gives two rows of one combination; they must agree.
  for (const TCombination& combination : active) EXPECT_EQ(inactive.count(combination), 0u);

  // Every combination reported free is really free: another program gets all of them.
  std::vector<THotkey> reportedFree;
  for (const auto& [modifiers, keyCode] : inactive) {
    reportedFree.push_back({static_cast<std::uint16_t>(modifiers), keyCode});
  }
  THotkeyHolder other(reportedFree);
  EXPECT_TRUE(other.WaitUntilReady()) << other.Output();
}

TEST(Win32HotkeyIntegration, CliCheckAnswersForTheHeldAndTheFree) {
  THotkeyHolder holder(kHeld);
  ASSERT_TRUE(holder.WaitUntilReady()) << holder.Output();
  struct TCase {
    const char* Combination;
    int ExitCode;
  };
  const TCase cases[] = {
      {"Ctrl+Alt+T", 1}, {"Ctrl+Alt+U", 0}, {"Shift+Num 5", 1}, {"Num 5", 0}, {"Win+F12", 1}, {"Win+F11", 0},
  };
  for (const TCase& c : cases) {
    const TProcessResult run = RunProcess({CliExecutable(), "check", c.Combination});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Combination << "\n" << run.Out << run.Err;
  }
}

}  // namespace
}  // namespace qv::testing
