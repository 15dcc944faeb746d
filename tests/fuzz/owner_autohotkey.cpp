// An AutoHotkey script read for the owner index, in either syntax. Every file
// it includes has the same text, so that #Include and #IncludeAgain nest as
// deep and as wide as the input makes them: what comes back names the
// script, a file the reader asked for, a line of the text and a key the probe
// tests, and stays within the readers' limits.

#include <algorithm>
#include <set>

#include "OwnerReaderTarget.h"
#include "model/owners/AutoHotkeyScript.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::string Main = "C:\\Scripts\\main.ahk";
  std::set<std::string> Asked{Main};
  TAutoHotkeyOptions Options;
  Options.Holder = "AutoHotkey64.exe";
  Options.ExecutablePath = "C:\\Program Files\\AutoHotkey\\v2\\AutoHotkey64.exe";
  Options.MyDocuments = "C:\\Users\\user\\Documents";
  Options.Files = [&](const std::string& Path) {
    Asked.insert(Path);
    TScriptFile File;
    File.Exists = Path.size() > 4 && Path.compare(Path.size() - 4, 4, ".ahk") == 0;
    if (File.Exists) File.Text = Text;
    return File;
  };
  const TOwnerReading Reading = ReadAutoHotkeyScript(Text, Main, Options);
  const int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(Binding.Source == "AutoHotkey");
    QV_FUZZ_CHECK(Binding.Holder == "AutoHotkey64.exe");
    QV_FUZZ_CHECK(Asked.count(Binding.File) == 1);
    QV_FUZZ_CHECK(Binding.Line >= 1 && Binding.Line <= Lines);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.Chord >= mcNone && Binding.Chord <= mcAltCtrlShiftWin);
    QV_FUZZ_CHECK(!Binding.Running);
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
    QV_FUZZ_CHECK(Binding.Condition.size() <= owners::MaxProgramText + 3);
  }
  for (const std::string& Note : Reading.Notes) {
    QV_FUZZ_CHECK(std::any_of(Asked.begin(), Asked.end(), [&](const std::string& File) {
      return Note.compare(0, File.size() + 1, File + ":") == 0;
    }));
  }
  // Files read at most 256, each at most MaxBindings: what comes back is bounded all the same.
  QV_FUZZ_CHECK(Reading.Bindings.size() <= owners::MaxBindings);
  QV_FUZZ_CHECK(Reading.Notes.size() <= owners::MaxNotes + 1);
  return 0;
}
