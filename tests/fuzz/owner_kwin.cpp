// KWin's kwinrc, read for its modifier-only shortcuts: each declares the keys
// of a modifier alone, from a line of the file or, for Meta, from KWin's own
// default, which names no file.

#include <algorithm>

#include "OwnerReaderTarget.h"
#include "model/owners/WaylandParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::string File = "/home/user/.config/kwinrc";
  const TOwnerReading Reading = ParseKwinModifierOnlyShortcuts(Text, File, nullptr);
  const int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
  const int ModifierKeys[] = {0x5B, 0x5C, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  QV_FUZZ_CHECK(Reading.Bindings.size() <= 8);
  QV_FUZZ_CHECK(Reading.Notes.empty());
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(std::find(std::begin(ModifierKeys), std::end(ModifierKeys), Binding.KeyCode) !=
                  std::end(ModifierKeys));
    QV_FUZZ_CHECK(Binding.Chord == mcNone && Binding.Source == KwinModifierOnlySource);
    QV_FUZZ_CHECK((Binding.File == File && Binding.Line >= 1 && Binding.Line <= Lines) ||
                  (Binding.File.empty() && Binding.Line == 0));
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
  }
  return 0;
}
