// labwc's rc.xml, read for the owner index: the file's keybinds, and labwc's
// default bindings where the file asks for them or has none. A binding comes
// from a line of the file or from the defaults, which name no file.

#include <algorithm>

#include "OwnerReaderTarget.h"
#include "model/owners/WaylandParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  fuzz::UseUsKeyboard();
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::string File = "/home/user/.config/labwc/rc.xml";
  const TOwnerReading Reading = ParseLabwcConfig(Text, File, fuzz::EvdevKeyCodes);
  const int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    const bool FromFile =
        Binding.Source == LabwcSource && Binding.File == File && Binding.Line >= 1 && Binding.Line <= Lines;
    const bool Default = Binding.Source == LabwcDefaultsSource && Binding.File.empty() && Binding.Line == 0;
    QV_FUZZ_CHECK(FromFile || Default);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.Holder == "labwc" && !Binding.Running);
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
  }
  for (const std::string& Note : Reading.Notes) QV_FUZZ_CHECK(Note.starts_with(File + ":"));
  QV_FUZZ_CHECK(Reading.Bindings.size() <= owners::MaxBindings + 14);
  QV_FUZZ_CHECK(Reading.Notes.size() <= owners::MaxNotes + 1);
  return 0;
}
