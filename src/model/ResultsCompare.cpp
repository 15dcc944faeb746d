#include "model/ResultsCompare.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>
#include <utility>

#include "model/clsKey.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "support/TextEncoding.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

// Key codes are virtual-key codes, one byte.
constexpr int MaxKeyCode = 255;

template <std::size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<int>(i);
  }
  return -1;
}

// Decimal digits only, as the results text writes numbers; -1 for anything else.
int ParseCount(const std::string& text, int maximum) {
  int value = -1;
  const char* last = text.data() + text.size();
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  if (std::from_chars(text.data(), last, value).ptr != last || value > maximum) return -1;
  return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why the cells are no row of results; empty when they are one.
std::string ReadRow(const std::vector<std::string>& cells, TResultEntry& entry) {
  if (cells.size() != ResultColumnCount) {
    return Format("%d cells separated by tabs where a row has %d", static_cast<int>(cells.size()), ResultColumnCount);
  }
  std::copy(cells.begin(), cells.end(), entry.Cells.begin());
  const int chord = IndexOfName(ModChordNames, cells[clModifiers]);
  if (chord < 0) return Quoted(cells[clModifiers]) + " names no modifiers";
  entry.Chord = static_cast<TModChord>(chord);
  if (cells[clActive] != YesNoText(true) && cells[clActive] != YesNoText(false))
    return Quoted(cells[clActive]) + " is neither Yes nor No";
  entry.Held = cells[clActive] == YesNoText(true);
  entry.KeyCode = ParseCount(cells[clKeyCode], MaxKeyCode);
  if (entry.KeyCode < 0) return Quoted(cells[clKeyCode]) + " is no key code";
  const int group = IndexOfName(KeyGroupNames, cells[clKeyGroup]);
  if (group < 0) return Quoted(cells[clKeyGroup]) + " names no key group";
  entry.KeyGroup = static_cast<TKeyGroup>(group);
  if (ParseCount(cells[clModCount], ModKeyCount) != ModChordModifierCount(entry.Chord)) {
    return Quoted(cells[clModCount]) + " is not the number of modifiers in " + cells[clModifiers];
  }
  return {};
}

[[noreturn]] void RaiseBadLine(const std::string& fileName, int line, const std::string& reason) {
  throw EResultsFileError(Format("\"%s\" holds no saved results: line %d cannot be read (%s)", fileName, line, reason),
                          line);
}

// The combination a row stands for.
std::pair<int, int> CombinationOf(const TResultEntry& entry) { return {entry.Chord, entry.KeyCode}; }

}  // namespace

const std::array<const char*, ResultChangeCount> ResultChangeNames = {"newly held", "newly free", "only in old",
                                                                      "only in new"};

TResultEntry ResultEntryOf(TKey& key) {
  TResultEntry entry;
  const std::vector<std::string> cells = ResultCells(key);
  std::copy(cells.begin(), cells.end(), entry.Cells.begin());
  entry.Chord = key.ModChord();
  entry.KeyCode = key.KeyCode();
  entry.KeyGroup = key.KeyGroup();
  entry.Held = key.IsRegistered();
  return entry;
}

std::vector<TResultEntry> ParseResultsText(std::string_view bytes, const std::string& fileName) {
  const std::string text = DecodeTextFile(bytes);
  std::vector<TResultEntry> rows;
  int line = 0;
  std::size_t start = 0;
  while (start < text.size() || line == 0) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string lineText = text.substr(start, end - start);
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    start = end + 1;
    ++line;
    if (line == 1) {
      if (lineText != ResultsHeaderLine()) {
        RaiseBadLine(fileName, line, "the first line is not the header of saved results, " + ResultsHeaderLine());
      }
      continue;
    }
    // A spreadsheet may leave empty lines at the end.
    if (lineText.empty()) continue;
    TResultEntry entry;
    const std::string reason = ReadRow(SplitString(lineText, '\t'), entry);
    if (!reason.empty()) RaiseBadLine(fileName, line, reason);
    rows.push_back(std::move(entry));
  }
  return rows;
}

std::vector<TResultEntry> ReadResultsFile(const std::string& fileName) {
  std::string bytes;
  const std::uint32_t error = platform::FileSystem().ReadFile(fileName, bytes);
  if (error != 0) {
    throw EResultsFileError(Format("Cannot read file \"%s\". %s", fileName, platform::ReadFileErrorText(error)), 0);
  }
  return ParseResultsText(bytes, fileName);
}

TResultsComparison CompareResults(const std::vector<TResultEntry>& oldRows, const std::vector<TResultEntry>& newRows) {
  // The older rows of each combination, in the order they come.
  std::map<std::pair<int, int>, std::vector<std::size_t>> older;
  for (std::size_t i = 0; i < oldRows.size(); ++i) older[CombinationOf(oldRows[i])].push_back(i);
  std::map<std::pair<int, int>, std::size_t> matched;
  std::vector<bool> oldMatched(oldRows.size(), false);

  TResultsComparison comparison;
  auto add = [&comparison](TResultChange change, const TResultEntry& entry, int newIndex) {
    comparison.Differences.push_back({change, entry, newIndex});
    ++comparison.Counts[change];
  };
  for (std::size_t i = 0; i < newRows.size(); ++i) {
    const TResultEntry& entry = newRows[i];
    const auto combination = CombinationOf(entry);
    const auto found = older.find(combination);
    std::size_t& next = matched[combination];
    if (found == older.end() || next >= found->second.size()) {
      add(rcOnlyInNew, entry, static_cast<int>(i));
      continue;
    }
    const std::size_t oldIndex = found->second[next++];
    oldMatched[oldIndex] = true;
    if (entry.Held != oldRows[oldIndex].Held) add(entry.Held ? rcNewlyHeld : rcNewlyFree, entry, static_cast<int>(i));
  }
  for (std::size_t i = 0; i < oldRows.size(); ++i) {
    if (!oldMatched[i]) add(rcOnlyInOld, oldRows[i], -1);
  }
  std::stable_sort(comparison.Differences.begin(), comparison.Differences.end(),
                   [](const TResultDifference& a, const TResultDifference& b) {
                     return std::make_tuple(a.Entry.KeyGroup, a.Entry.Chord, a.Entry.KeyCode, a.Change) <
                            std::make_tuple(b.Entry.KeyGroup, b.Entry.Chord, b.Entry.KeyCode, b.Change);
                   });
  return comparison;
}

std::string CombinationTextOf(const TResultEntry& entry) {
  const std::string& key = entry.Cells[clKey];
  const std::string keyText = key.empty() ? "(key code " + std::to_string(entry.KeyCode) + ")" : key;
  return entry.Chord == mcNone ? keyText : entry.Cells[clModifiers] + "+" + keyText;
}

}  // namespace qv
