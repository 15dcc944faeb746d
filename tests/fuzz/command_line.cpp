// A command line held as one text, as Windows keeps it: split into arguments,
// then read as switches and plain arguments. What is split again after
// quoting every argument gives the same arguments, and the reader keeps each
// argument (but the program's) as the switch syntax reads it.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "config/clsCmdLineReader.h"
#include "platform/Text.h"
#include "support/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  const std::string Text = fuzz::Bytes(Data, Size);
  const std::vector<std::string> Arguments = SplitCommandLine(Text);

  std::string Quoted;
  for (const std::string& Argument : Arguments) {
    QV_FUZZ_CHECK(!Argument.empty());
    QV_FUZZ_CHECK(Argument.find('"') == std::string::npos);
    Quoted += (Quoted.empty() ? "\"" : " \"") + Argument + "\"";
  }
  QV_FUZZ_CHECK(SplitCommandLine(Quoted) == Arguments);

  // Every second argument dropped by the handler, which sees them all.
  TCmdLineReader Reader;
  std::vector<int> Seen;
  Reader.SetOnCmdLineParam([&](TCmdLineReader&, int Index, const std::string&, const std::string&, bool& Accept) {
    Seen.push_back(Index);
    Accept = Index % 2 == 1;
  });
  Reader.ReadCommandLine(Arguments);
  QV_FUZZ_CHECK(Reader.DoneReading());
  QV_FUZZ_CHECK(Seen.size() == (Arguments.empty() ? 0 : Arguments.size() - 1));
  for (std::size_t i = 0; i < Seen.size(); ++i) QV_FUZZ_CHECK(Seen[i] == static_cast<int>(i) + 1);

  QV_FUZZ_CHECK(Reader.Count() == static_cast<int>((Seen.size() + 1) / 2));
  for (int i = 0; i < Reader.Count(); ++i) {
    const std::string& Argument = Arguments[static_cast<std::size_t>(2 * i + 1)];
    const TCmdLineParameter Expected = ParseCmdLineParameter(Argument);
    QV_FUZZ_CHECK(Reader.Args(i) == Expected.ParamArg());
    QV_FUZZ_CHECK(Reader.Values(i) == Expected.ParamValue());
    if (Argument.front() == '-' || Argument.front() == '/') {
      // The name up to the first colon, lower-cased, and the value after it.
      const std::size_t Colon = Argument.find(':', 1);
      QV_FUZZ_CHECK(Expected.ParamArg() ==
                    platform::LowerCase(Argument.substr(1, Colon == std::string::npos ? Colon : Colon - 1)));
      QV_FUZZ_CHECK(Expected.ParamValue() == (Colon == std::string::npos ? "" : Argument.substr(Colon + 1)));
    } else {
      QV_FUZZ_CHECK(!Expected.HasArg() && Expected.ParamValue() == Argument);
    }
    // A lookup by name finds this parameter or an earlier one of the same name.
    const int Found = Reader.IndexOfArg(Reader.Args(i));
    QV_FUZZ_CHECK(Found >= 0 && Found <= i);
    QV_FUZZ_CHECK(platform::CompareTextIgnoreCase(Reader.Args(Found), Reader.Args(i)) == 0);
    QV_FUZZ_CHECK(Reader.ValueOfArg(Reader.Args(i)) == Reader.Values(Found));
  }
  bool Raised = false;
  try {
    Reader.Params(Reader.Count());
  } catch (const EListError&) {
    Raised = true;
  }
  QV_FUZZ_CHECK(Raised);
  return 0;
}
