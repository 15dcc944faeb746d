// PowerToys' settings read for the owner index: the text as the settings of
// every module, as Keyboard Manager's configuration and as the general
// settings. Whatever the text, everything read is held by PowerToys.exe
// through its hook, names a key the probe tests, the settings file or none
// (a default), and stays within the readers' limits.

#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/PowerToysSettings.h"

using namespace qv;

namespace {

void Check(const TOwnerReading& Reading, const std::string& File) {
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(Binding.Source == "PowerToys");
    QV_FUZZ_CHECK(Binding.Holder == "PowerToys.exe");
    QV_FUZZ_CHECK(Binding.Hooked);
    QV_FUZZ_CHECK(Binding.File == File || Binding.File.empty());
    QV_FUZZ_CHECK(Binding.Line == 0);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
    QV_FUZZ_CHECK(Binding.Condition.size() <= owners::MaxProgramText + 3);
  }
  for (const std::string& Note : Reading.Notes) QV_FUZZ_CHECK(Note.compare(0, File.size() + 2, File + ": ") == 0);
  QV_FUZZ_CHECK(Reading.Bindings.size() <= owners::MaxBindings);
  QV_FUZZ_CHECK(Reading.Notes.size() <= owners::MaxNotes + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::string File = "C:\\Users\\user\\AppData\\Local\\Microsoft\\PowerToys\\m\\settings.json";
  for (const std::string& Module : PowerToysModules()) {
    Check(ReadPowerToysModuleSettings(Module, Text, File), File);
    PowerToysModuleEnabled(Text, Module);
  }
  Check(ReadKeyboardManagerConfiguration(Text, File), File);
  // The configuration's name is a plain file name or none.
  const std::string Name = KeyboardManagerConfigurationFile(Text);
  QV_FUZZ_CHECK(Name.empty() || (Name.size() > 5 && Name.find_first_of("\\/:") == std::string::npos));
  return 0;
}
