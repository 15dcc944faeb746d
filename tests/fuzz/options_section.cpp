// The configuration file's section "configuration", loaded into the options
// the way every front end loads it: a value that is no member of its type
// stops the load at its key with a note, and the run goes on. The options
// saved back into the file load again as they are, loading never writes, and
// saving leaves every other section as it was.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "config/clsCmdLineReader.h"
#include "persist/clsConfig.h"
#include "platform/Text.h"
#include "support/IniFiles.h"

namespace {

using namespace qv;

bool SameOptions(const TQVOptions& A, const TQVOptions& B) {
  return A.ModChords() == B.ModChords() && A.KeyGroups() == B.KeyGroups() && A.ShowGridlines() == B.ShowGridlines() &&
         A.ShowActiveFilter() == B.ShowActiveFilter();
}

// Every section but the options' own, with its keys and values.
std::vector<std::string> OtherSections(const std::string& Path) {
  TMemIniFile Ini(Path);
  std::vector<std::string> Result;
  std::vector<std::string> Sections;
  Ini.ReadSections(Sections);
  for (const std::string& Section : Sections) {
    if (platform::CompareTextIgnoreCase(Section, OptionsSection) == 0) continue;
    std::vector<std::string> Keys;
    Ini.ReadSection(Section, Keys);
    for (const std::string& Key : Keys)
      Result.push_back(Section + "\n" + Key + "\n" + Ini.ReadString(Section, Key, ""));
  }
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  fuzz::TFuzzDesktop Desktop;
  TQVOptions Loaded;
  TQVOptions* const PreviousOptions = std::exchange(Options, &Loaded);

  const auto Config = TAppConfig::Create<TQVConfig>(false);
  Config->CmdLineReader().ReadCommandLine({Desktop.System.ExePath});
  Config->Initialize();
  const std::string Path = Config->EffectiveConfigFilename();
  const std::string Input = fuzz::Bytes(Data, Size);
  Desktop.Files.Files[Path] = Input;

  Config->TryLoadConfig();
  QV_FUZZ_CHECK(Desktop.Files.Writes == 0 && Desktop.Files.Files[Path] == Input);
  // A problem names the key it stopped at.
  const std::string& Problem = Config->LoadProblem();
  QV_FUZZ_CHECK(Problem.empty() || Problem.starts_with("ModChords: ") || Problem.starts_with("KeyGroups: ") ||
                Problem.starts_with("ShowActiveFilter: ") || Problem.starts_with("ShowGridlines: "));

  const std::vector<std::string> Others = OtherSections(Path);
  Config->SaveConfig();
  QV_FUZZ_CHECK(OtherSections(Path) == Others);

  TQVOptions Reloaded;
  Reloaded.SetModChords({});
  Options = &Reloaded;
  Config->TryLoadConfig();
  QV_FUZZ_CHECK(Config->LoadProblem().empty());
  QV_FUZZ_CHECK(SameOptions(Reloaded, Loaded));

  Options = PreviousOptions;
  return 0;
}
