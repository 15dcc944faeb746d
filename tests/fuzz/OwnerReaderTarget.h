#pragma once
// What every fuzz target of an owner-index reader checks: the reader never
// fails, everything it returns names the file, a line of it and a key the
// probe tests, and there is no more of it than the readers' limits allow.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv::fuzz {

// X key codes of an evdev keyboard: the letter row q to p, Return, a to l, z to m.
inline int EvdevKeyCodes(std::uint32_t KeyCode) {
  static const std::map<std::uint32_t, int> Codes = [] {
    std::map<std::uint32_t, int> Result = {{36, 0x0D}, {65, 0x20}, {9, 0x1B}};
    const std::string Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const std::uint32_t Starts[] = {24, 38, 52};
    for (int Row = 0; Row < 3; ++Row) {
      for (std::size_t i = 0; i < Rows[Row].size(); ++i)
        Result[Starts[Row] + static_cast<std::uint32_t>(i)] = Rows[Row][i];
    }
    return Result;
  }();
  const auto Found = Codes.find(KeyCode);
  return Found == Codes.end() ? 0 : Found->second;
}

template <typename Reader>
int CheckOwnerReader(Reader&& Read, const std::string& Source, const std::uint8_t* Data, std::size_t Size) {
  UseUsKeyboard();
  const std::string Text = Bytes(Data, Size);
  const std::string File = "/home/user/.config/fuzzed";
  const TOwnerReading Reading = Read(Text, File, EvdevKeyCodes);
  const int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(Binding.Source == Source);
    QV_FUZZ_CHECK(Binding.File == File);
    QV_FUZZ_CHECK(Binding.Line >= 1 && Binding.Line <= Lines);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.Chord >= mcNone && Binding.Chord <= mcAltCtrlShiftWin);
    QV_FUZZ_CHECK(!Binding.Holder.empty());
    QV_FUZZ_CHECK(!Binding.Running);
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
  }
  for (const std::string& Note : Reading.Notes) QV_FUZZ_CHECK(Note.starts_with(File + ":"));
  // However the file repeats its text, what comes back is bounded.
  QV_FUZZ_CHECK(Reading.Bindings.size() <= owners::MaxBindings);
  QV_FUZZ_CHECK(Reading.Notes.size() <= owners::MaxNotes + 1);
  return 0;
}

}  // namespace qv::fuzz
