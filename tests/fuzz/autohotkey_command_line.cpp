// A running AutoHotkey's command line, as another process hands it over:
// split as the C runtime splits it, then read for AutoHotkey's switches and
// its script. Splitting never makes more arguments than the text has
// characters, and what is named as the script or an included file is one of
// the arguments.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "model/owners/AutoHotkeyScript.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::vector<std::string> Arguments = SplitWindowsCommandLine(Text);
  QV_FUZZ_CHECK(Arguments.size() <= Text.size() + 1);
  std::size_t Characters = 0;
  for (const std::string& Argument : Arguments) Characters += Argument.size();
  QV_FUZZ_CHECK(Characters <= Text.size());
  for (const bool Compiled : {false, true}) {
    const TAutoHotkeyLaunch Launch = ParseAutoHotkeyCommandLine(Text, Compiled);
    const auto Named = [&](const std::string& Value) {
      return Value.empty() || std::find(Arguments.begin() + 1, Arguments.end(), Value) != Arguments.end();
    };
    QV_FUZZ_CHECK(Arguments.empty() || Named(Launch.Script));
    QV_FUZZ_CHECK(Arguments.empty() || Named(Launch.Included));
  }
  return 0;
}
