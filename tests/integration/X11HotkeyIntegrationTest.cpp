// The whole road on Linux: another program holds hotkeys on a private X
// display, and quorvel-cli, probing for real, reports exactly those.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "common/X11HotkeyHolder.h"
#include "model/QVdecl.h"

namespace qv {
namespace {

using testing::FlagAlt;
using testing::FlagCtrl;
using testing::FlagShift;
using testing::FlagWin;

constexpr std::uint16_t EveryChord = 0xFFFF;

struct THeldCase {
  const char* Arg;
  std::uint16_t Chord;  // Windows modifier flags, or EveryChord
  int KeyCode;
};

const std::vector<THeldCase> HeldCases = {
    {"ctrl+alt:t", FlagAlt | FlagCtrl, 84},
    {"ctrl+num:F5", FlagCtrl, 116},       // only for NumLock on
    {"shift+lock:KP_5", FlagShift, 101},  // only for CapsLock on
    {"win+lock+num:e", FlagWin, 69},
    {"any:F12", EveryChord, 123},  // AnyModifier
    {"ctrl+shift:bracketleft", FlagCtrl | FlagShift, 219},
    {"none:XF86AudioMute", 0, 173},
    {"alt:space", FlagAlt, 32},
};

// Windows modifier flags of each chord's display name.
std::map<std::string, std::uint16_t> ChordFlags() {
  std::map<std::string, std::uint16_t> flags;
  for (const TModChord chord : AllModChords)
    flags[ModChordName(chord)] = ModKeysToHotKeyModifiers(ModChordToModKeys(chord));
  return flags;
}

bool ExpectedActive(std::uint16_t chord, int keyCode) {
  for (const THeldCase& held : HeldCases) {
    if (held.KeyCode == keyCode && (held.Chord == EveryChord || held.Chord == chord)) return true;
  }
  return false;
}

class X11HotkeyIntegration : public testing::TPrivateXServerTest {
 protected:
  nlohmann::json RunCliTest() {
    const testing::TProcessResult r = testing::RunProcess(
        {testing::BuildExecutable("quorvel-cli"), "test", "--chords", "all", "--groups", "all", "--format", "json"},
        testing::IsolatedSession(Display(), FHome.Text("")));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return nlohmann::json::parse(r.Out, nullptr, false);
  }

 private:
  testing::TTempFolder FHome;
};

TEST_F(X11HotkeyIntegration, CliReportsExactlyTheHeldCombinations) {
  std::vector<std::string> args;
  for (const THeldCase& held : HeldCases) args.emplace_back(held.Arg);
  const testing::THotkeyHolder holder(args);
  ASSERT_TRUE(holder.Ready()) << holder.Output();

  const nlohmann::json result = RunCliTest();
  ASSERT_TRUE(result.is_object());
  const nlohmann::json& rows = result["rows"];
  ASSERT_EQ(rows.size(), 2000u);
  const std::size_t expectedActive = (HeldCases.size() - 1) + 16;
  EXPECT_EQ(result["totals"]["tested"], 2000);
  EXPECT_EQ(result["totals"]["active"], expectedActive);
  EXPECT_EQ(result["totals"]["inactive"], 2000 - expectedActive);

  const std::map<std::string, std::uint16_t> chordFlags = ChordFlags();
  std::vector<std::string> freeArgs = {"--skip-missing"};
  for (const nlohmann::json& row : rows) {
    const std::uint16_t chord = chordFlags.at(row["modifiers"].get<std::string>());
    const int keyCode = row["keyCode"].get<int>();
    EXPECT_EQ(row["active"].get<bool>(), ExpectedActive(chord, keyCode)) << row.dump();
    if (!row["active"].get<bool>()) {
      const std::string arg = testing::HolderArgOf({chord, static_cast<std::uint32_t>(keyCode)});
      if (!arg.empty()) freeArgs.push_back(arg);
    }
  }

  // Every combination reported free, in all its lock variants, can be taken
  // by the next program: the run left nothing behind.
  const testing::THotkeyHolder second(freeArgs);
  EXPECT_TRUE(second.Ready()) << second.Output();
}

TEST_F(X11HotkeyIntegration, SameRowsTwice) {
  const testing::THotkeyHolder holder({"ctrl+alt:t", "any:F12", "ctrl+num:F5"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const nlohmann::json first = RunCliTest();
  const nlohmann::json second = RunCliTest();
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["totals"]["active"], 18);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace qv
