#include "model/ResultsText.h"

#include "model/clsKey.h"
#include "support/gfStrings.h"

namespace qv {

std::string YesNoText(bool value) { return value ? "Yes" : "No"; }

std::vector<std::string> ResultCells(TKey& key) {
  return {key.ModChordDisplayName(),     key.KeyDisplayName(),         YesNoText(key.IsRegistered()),
          std::to_string(key.KeyCode()), KeyGroupName(key.KeyGroup()), std::to_string(key.ModifierCount())};
}

bool ShowsKey(TShowActiveFilter filter, TKey& key) {
  switch (filter) {
    case afShowOnlyActive: return key.IsRegistered();
    case afShowOnlyInactive: return !key.IsRegistered();
    case afShowAll: break;
  }
  return true;
}

std::string JoinResultCells(const std::vector<std::string>& cells) { return JoinStrings(cells, "\t"); }

std::string ResultsHeaderLine() {
  return JoinResultCells(std::vector<std::string>(ResultColumnCaptions.begin(), ResultColumnCaptions.end()));
}

std::string ResultLinesToText(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (const std::string& line : lines) AppendResultLine(text, line);
  return text;
}

void AppendResultLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

}  // namespace qv
