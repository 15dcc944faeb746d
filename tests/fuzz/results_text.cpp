// A saved results file read back for a comparison, in any encoding and with
// any line ends. Either the rows come back or the error names a line of the
// file. Rows read compare as unchanged with themselves, write back to a text
// that reads as the same rows, and a row's state flipped shows as exactly one
// difference.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "model/ResultsCompare.h"
#include "model/ResultsText.h"

namespace qv::fuzz {
namespace {

bool SameRows(const std::vector<TResultEntry>& A, const std::vector<TResultEntry>& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (A[i].Cells != B[i].Cells || A[i].Chord != B[i].Chord || A[i].KeyCode != B[i].KeyCode ||
        A[i].KeyGroup != B[i].KeyGroup || A[i].Held != B[i].Held) {
      return false;
    }
  }
  return true;
}

void CheckCounts(const TResultsComparison& Comparison) {
  int Total = 0;
  for (const int Count : Comparison.Counts) Total += Count;
  QV_FUZZ_CHECK(Total == static_cast<int>(Comparison.Differences.size()));
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  using namespace qv::fuzz;
  const std::string Input = Bytes(Data, Size);
  TFuzzDesktop Desktop;

  std::vector<TResultEntry> Rows;
  try {
    Rows = ParseResultsText(Input, "fuzz.txt");
  } catch (const EResultsFileError& Error) {
    // The line named is one of the file's (or the one after a last line end).
    std::size_t Lines = 1;
    for (const char C : Input) Lines += C == '\n';
    QV_FUZZ_CHECK(Error.Line() >= 1 && static_cast<std::size_t>(Error.Line()) <= Lines + 1);
    QV_FUZZ_CHECK(!std::string(Error.what()).empty());
    return 0;
  }

  std::string Text = ResultsHeaderLine() + "\r\n";
  for (const TResultEntry& Row : Rows) {
    QV_FUZZ_CHECK(Row.KeyCode >= 0 && Row.KeyCode <= 255);
    QV_FUZZ_CHECK(!CombinationTextOf(Row).empty());
    for (std::size_t i = 0; i < Row.Cells.size(); ++i) Text += Row.Cells[i] + (i + 1 < Row.Cells.size() ? "\t" : "\r\n");
  }
  QV_FUZZ_CHECK(SameRows(ParseResultsText(Text, "again.txt"), Rows));

  const TResultsComparison Same = CompareResults(Rows, Rows);
  QV_FUZZ_CHECK(!Same.Changed());
  const TResultsComparison AllNew = CompareResults({}, Rows);
  QV_FUZZ_CHECK(AllNew.Counts[rcOnlyInNew] == static_cast<int>(Rows.size()));
  CheckCounts(AllNew);
  const TResultsComparison AllOld = CompareResults(Rows, {});
  QV_FUZZ_CHECK(AllOld.Counts[rcOnlyInOld] == static_cast<int>(Rows.size()));
  CheckCounts(AllOld);

  if (Rows.empty()) return 0;
  std::vector<TResultEntry> Flipped = Rows;
  Flipped.front().Held = !Flipped.front().Held;
  const TResultsComparison OneFlip = CompareResults(Rows, Flipped);
  CheckCounts(OneFlip);
  QV_FUZZ_CHECK(OneFlip.Differences.size() == 1);
  QV_FUZZ_CHECK(OneFlip.Differences.front().Change == (Flipped.front().Held ? rcNewlyHeld : rcNewlyFree));
  QV_FUZZ_CHECK(OneFlip.Differences.front().NewIndex == 0);
  return 0;
}
