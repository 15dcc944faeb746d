#pragma once
// The results text: one line per result row, cells separated by one TAB, every
// line ended by CR LF, no quoting. Copy, save and the command line all write it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/QVdecl.h"

namespace qv {

class TKey;

// The columns of a result row, in their order.
enum TResultColumn : std::uint8_t { clModifiers, clKey, clActive, clKeyCode, clKeyGroup, clModCount };
inline constexpr int ResultColumnCount = clModCount + 1;
// The column captions: the header line of a saved file and of the window's list.
inline constexpr std::array<const char*, ResultColumnCount> ResultColumnCaptions = {
    "Modifiers", "Key", "Active?", "Key code", "Key group", "Mod. count"};

// "Yes" or "No".
std::string YesNoText(bool value);
// The six cells of a key's row: modifiers, key, active?, key code, key group, modifier count.
std::vector<std::string> ResultCells(TKey& key);
// Whether the filter shows the key's row.
bool ShowsKey(TShowActiveFilter filter, TKey& key);
// Cells joined by TABs, without a line end.
std::string JoinResultCells(const std::vector<std::string>& cells);
// The header line (the column captions), without a line end.
std::string ResultsHeaderLine();
// Every line followed by CR LF.
std::string ResultLinesToText(const std::vector<std::string>& lines);
// Appends one line and its CR LF to a results text being built.
void AppendResultLine(std::string& text, std::string_view line);

}  // namespace qv
