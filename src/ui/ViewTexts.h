#pragma once
// The fixed words and sizes of the main window, which every toolkit's view
// shows alike: the page captions, the labels of the totals, the group bar's
// captions, the lists' columns, the default sizes, and the question asked
// before a save replaces a file. The controller decides everything that
// changes; these never do.

#include <array>
#include <string>

#include "model/ResultsText.h"
#include "model/clsGroupListing.h"
#include "ui/MainView.h"

namespace qv::ui {

// In TPage order.
inline constexpr std::array<const char*, PageCount> PageCaptions = {"Keyboard hotkeys", "Key groups", "Help"};
inline constexpr const char* PageCaption(TPage page) { return PageCaptions[static_cast<std::size_t>(page)]; }
// In TTotalField order.
inline constexpr std::array<const char*, TotalFieldCount> TotalLabels = {
    "Total keys tested:", "Active keys:", "Inactive keys:"};

// The group bar's three groups, top to bottom, and the titles of the check
// groups in the first two.
inline constexpr std::array<const char*, 3> GroupBarCaptions = {
    "1. Select modifier keys", "2. Select normal key groups", "3. Check which hotkeys are active"};
inline constexpr std::array<const char*, 2> CheckGroupTitles = {"modifiers", "key groups"};

// A column of a list: its caption and its width in pixels at 96 dpi; a width
// of 0 leaves the column at the toolkit's default width.
struct TListColumn {
  const char* Caption;
  int Width;
};
inline constexpr std::array<TListColumn, ResultColumnCount> ResultListColumns = {{
    {ResultColumnCaptions[clModifiers], 120},
    {ResultColumnCaptions[clKey], 70},
    {ResultColumnCaptions[clActive], 70},
    {ResultColumnCaptions[clKeyCode], 70},
    {ResultColumnCaptions[clKeyGroup], 150},
    {ResultColumnCaptions[clModCount], 94},
}};
inline constexpr std::array<TListColumn, GroupColumnCount> GroupListColumns = {{
    {GroupColumnCaptions[gcGroup], 120},
    {GroupColumnCaptions[gcCount], 0},
    {GroupColumnCaptions[gcKeys], 400},
}};

// Sizes in pixels at 96 dpi: the window's client area when no placement is
// saved, the group bar's width, the totals panel's height and the width of
// each of its fields, the status bar's version field, and the help text's
// margin on its page.
inline constexpr int DefaultClientWidth = 892;
inline constexpr int DefaultClientHeight = 573;
inline constexpr int GroupBarWidth = 285;
inline constexpr int TotalsHeight = 49;
inline constexpr int TotalsFieldWidth = 154;
inline constexpr int VersionFieldWidth = 134;
inline constexpr int HelpMargin = 3;

// The identification dialog's list, in TIdentifyRow order, and its size.
inline constexpr std::array<TListColumn, IdentifyColumnCount> IdentifyListColumns = {{
    {"Combination", 110},
    {"Program", 120},
    {"PID", 55},
    {"Path", 200},
    {"How", 255},
}};
inline constexpr int IdentifyClientWidth = 780;
inline constexpr int IdentifyClientHeight = 320;
// No accelerator: the dialog is there for pressing combinations, and one of
// them must not tick the box.
inline constexpr const char* KeepFromActingCaption = "Keep the program from acting on the press";
inline constexpr const char* IdentifyCloseCaption = "Close";

// Asked when ".txt" was added to the chosen name and that file exists.
inline constexpr const char* ReplacePromptTitle = "Confirm Save As";
inline std::string ReplacePrompt(const std::string& fileName) {
  return fileName + " already exists.\nDo you want to replace it?";
}

}  // namespace qv::ui
