#pragma once
// Saved results read back, and two sets of results compared: which
// combinations became held or free, and which stand in only one of the two.
// The command line's diff and test --compare and the window's compare
// command all go through here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/QVdecl.h"
#include "model/ResultsText.h"
#include "support/SysUtils.h"

namespace qv {

class TKey;

// The six cells of a row, in column order, as the results text writes them.
using TResultCells = std::array<std::string, ResultColumnCount>;

// One row of results: its cells, and what they say.
struct TResultEntry {
  TResultCells Cells;
  TModChord Chord = mcNone;
  int KeyCode = 0;
  TKeyGroup KeyGroup = kgAlpha;
  bool Held = false;
};

// A file that cannot be read, or whose text is no saved results. Line is the
// 1-based line that could not be read, 0 when the file itself could not be.
class EResultsFileError : public Exception {
 public:
  EResultsFileError(std::string message, int line) : Exception(std::move(message)), FLine(line) {}
  int Line() const noexcept { return FLine; }

 private:
  int FLine;
};

// The row of a tested key.
TResultEntry ResultEntryOf(TKey& key);

// The rows of a saved results text: the header line of the six column
// captions, then one line of six TAB-separated cells per row. UTF-8 (with or
// without byte-order mark) or the ANSI code page; CR LF or LF; empty lines are
// skipped. FileName only names the file in messages. Raises EResultsFileError.
std::vector<TResultEntry> ParseResultsText(std::string_view bytes, const std::string& fileName);
// Reads and parses the file. Raises EResultsFileError.
std::vector<TResultEntry> ReadResultsFile(const std::string& fileName);

// How a combination differs between an older and a newer set of results.
enum TResultChange : std::uint8_t { rcNewlyHeld, rcNewlyFree, rcOnlyInOld, rcOnlyInNew };
inline constexpr int ResultChangeCount = rcOnlyInNew + 1;
// "newly held", "newly free", "only in old", "only in new".
extern const std::array<const char*, ResultChangeCount> ResultChangeNames;

struct TResultDifference {
  TResultChange Change = rcNewlyHeld;
  // The newer row; the older one for rcOnlyInOld.
  TResultEntry Entry;
  // The newer row's index in the newer set; -1 for rcOnlyInOld.
  int NewIndex = -1;
};

struct TResultsComparison {
  // Ordered by key group, chord and key code, whatever the order of the rows.
  std::vector<TResultDifference> Differences;
  std::array<int, ResultChangeCount> Counts{};
  bool Changed() const { return !Differences.empty(); }
};

// Matches rows by combination, the chord and the key code (a combination
// written twice is matched occurrence by occurrence), and reports every one
// whose state differs or that stands in one set only.
TResultsComparison CompareResults(const std::vector<TResultEntry>& oldRows, const std::vector<TResultEntry>& newRows);

// The combination as `check` names it: "Alt+Ctrl+T", or the key alone.
std::string CombinationTextOf(const TResultEntry& entry);

}  // namespace qv
