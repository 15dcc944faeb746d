/*
 * Stands in for the main window: every setter the controller calls stores its argument in a public
 * field, and every query answers from a field the test presets. A few setters also change other
 * state. Replacing the result rows empties the selection. Setting the current row makes it the
 * only selected one. Busy calls move a depth counter. The identification dialog keeps its rows
 * only while it stays open. Counters record how often the one-shot calls ran.
 */
#pragma once
// A main window without a toolkit: it keeps what the controller shows and
// answers its questions the way the test sets up.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/MainView.h"

namespace qv::fakes {

class TFakeMainView : public ui::IMainView {
 public:
  // What the controller showed.
  std::string Caption, StatusProduct, StatusVersion, Help;
  std::vector<std::string> ChordItems, GroupItems;
  std::vector<TGroupRow> GroupRows;
  // Indexed by the chord's value, so each ticked query or setter needs a chord below
  // ModChordCount; all start unticked.
  std::array<bool, ModChordCount> ChordTicks{};
  std::array<bool, KeyGroupCount> GroupTicks{};
  std::vector<ui::TResultRow> Rows;
  // Counts SetResultRows calls, so a test can tell a refresh that resent identical rows from one
  // that never happened.
  int RowsSetCount = 0;
  std::vector<int> Selected;
  int SortColumn = -1;
  ui::TSortDirection SortDirection = ui::TSortDirection::None;
  std::map<ui::TTotalField, std::string> Totals;
  std::map<ui::TTotalField, bool> Bold;
  std::string ChangeStatus;
  // Empty until the controller first sets gridlines, which tells "never set" apart from "set off".
  std::optional<bool> Gridlines;
  std::map<ui::TActionId, ui::TAction> Actions;
  std::optional<ui::TPage> Page;
  int FocusCount = 0;
  // When true, FocusResults throws after counting the attempt, so the test can check how the
  // controller copes with a focus failure.
  bool FocusFails = false;
  // Rises on each busy-on call and falls on each busy-off call, so zero means the calls were
  // balanced. BusyCount counts only the on calls.
  int BusyDepth = 0;
  int BusyCount = 0;
  std::vector<ui::TSaveDialogRequest> SaveRequests;
  std::optional<std::string> SaveAnswer;  // nothing: the user cancels
  std::vector<ui::TFileDialogRequest> OpenRequests;
  std::optional<std::string> OpenAnswer;  // nothing: the user cancels
  std::vector<std::string> ReplaceQuestions;
  bool ReplaceAnswer = true;
  std::optional<std::string> Clipboard;
  int AboutCount = 0;
  std::string EvidenceTitle;
  std::vector<std::string> Evidence;
  std::vector<std::string> Errors;
  int CloseCount = 0;
  // What Placement answers: the window's rectangle and a false flag.
  ui::TWindowPlacement WindowPlacement{{100, 80, 900, 620}, false};
  // Empty until SetPlacement is called, so a test can see whether the controller restored a
  // placement at all.
  std::optional<ui::TWindowPlacement> PlacementSet;
  std::vector<ui::TRect> Monitors{{0, 0, 1920, 1040}};
  int OwnersChangedCount = 0;
  // Counts every SetTotal call, including repeats of the same text, while Totals keeps only the
  // last text per field.
  int TotalWrites = 0;
  int CurrentRow = -1;
  // The identification dialog: every request it was shown with, whether it is
  // open, its rows and status line.
  std::vector<ui::TIdentifyDialogRequest> IdentifyRequests;
  bool IdentifyOpen = false;
  std::vector<ui::TIdentifyRow> IdentifyRows;
  std::string IdentifyStatus;

  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetStatusFields(const std::string& product, const std::string& version) override {
    StatusProduct = product;
    StatusVersion = version;
  }
  void SetModChordItems(const std::vector<std::string>& captions) override { ChordItems = captions; }
  void SetKeyGroupItems(const std::vector<std::string>& captions) override { GroupItems = captions; }
  void SetGroupRows(const std::vector<TGroupRow>& rows) override { GroupRows = rows; }
  void SetHelpText(const std::string& text) override { Help = text; }

  bool ModChordTicked(TModChord chord) const override { return ChordTicks[chord]; }
  void SetModChordTicked(TModChord chord, bool ticked) override { ChordTicks[chord] = ticked; }
  bool KeyGroupTicked(TKeyGroup group) const override { return GroupTicks[group]; }
  void SetKeyGroupTicked(TKeyGroup group, bool ticked) override { GroupTicks[group] = ticked; }

  void SetResultRows(const std::vector<ui::TResultRow>& rows) override {
    Rows = rows;
    // New rows drop the old selection, so SelectedResultRows never names indices into rows that
    // are gone.
    Selected.clear();
    ++RowsSetCount;
  }
  std::vector<int> SelectedResultRows() const override { return Selected; }
  void SetSelectedResultRows(const std::vector<int>& rows) override { Selected = rows; }
  void SetSortMarker(int column, ui::TSortDirection direction) override {
    SortColumn = column;
    SortDirection = direction;
  }
  void SetTotal(ui::TTotalField field, const std::string& text) override {
    Totals[field] = text;
    ++TotalWrites;
  }
  void SetTotalBold(ui::TTotalField field, bool bold) override { Bold[field] = bold; }
  void SetChangeStatus(const std::string& text) override { ChangeStatus = text; }
  void SetGridlines(bool on) override { Gridlines = on; }
  void ActionChanged(ui::TActionId id, const ui::TAction& action) override { Actions[id] = action; }
  void SetActivePage(ui::TPage page) override { Page = page; }
  void FocusResults() override {
    ++FocusCount;
    // The count goes up before the throw, so FocusCount includes failed attempts.
    if (FocusFails) throw std::runtime_error("cannot focus a hidden window");
  }
  void SetBusy(bool busy) override {
    BusyDepth += busy ? 1 : -1;
    if (busy) ++BusyCount;
  }
  std::optional<std::string> RunSaveDialog(const ui::TSaveDialogRequest& request) override {
    SaveRequests.push_back(request);
    return SaveAnswer;
  }
  std::optional<std::string> RunOpenDialog(const ui::TFileDialogRequest& request) override {
    OpenRequests.push_back(request);
    return OpenAnswer;
  }
  bool ConfirmReplace(const std::string& fileName) override {
    ReplaceQuestions.push_back(fileName);
    return ReplaceAnswer;
  }
  void SetClipboardText(const std::string& text) override { Clipboard = text; }
  void ShowAbout() override { ++AboutCount; }
  void ShowOwnerEvidence(const std::string& title, const std::string& text) override {
    EvidenceTitle = title;
    Evidence.push_back(text);
  }
  void OwnersChanged() override { ++OwnersChangedCount; }
  void SetCurrentResultRow(int row) override {
    CurrentRow = row;
    // The current row also becomes the only selected row, replacing any earlier selection.
    Selected = {row};
  }
  void ShowIdentifyDialog(const ui::TIdentifyDialogRequest& request) override {
    // Showing the dialog again while it is open keeps its rows; only a show after
    // CloseIdentifyDialog starts from none.
    if (!IdentifyOpen) IdentifyRows.clear();
    IdentifyOpen = true;
    IdentifyRequests.push_back(request);
  }
  void PutIdentifyRowFirst(const ui::TIdentifyRow& row, int replaces) override {
    // A non-negative replaces is an index into the rows before the insert, and a negative one only
    // inserts. For example, rows A, B, C with replaces 2 become new, A, B.
    if (replaces >= 0) IdentifyRows.erase(IdentifyRows.begin() + replaces);
    IdentifyRows.insert(IdentifyRows.begin(), row);
  }
  void SetIdentifyStatus(const std::string& text) override { IdentifyStatus = text; }
  void CloseIdentifyDialog() override { IdentifyOpen = false; }
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  void Close() override { ++CloseCount; }
  ui::TWindowPlacement Placement() const override { return WindowPlacement; }
  void SetPlacement(const ui::TWindowPlacement& placement) override { PlacementSet = placement; }
  std::vector<ui::TRect> MonitorWorkAreas() const override { return Monitors; }

  // Conveniences for the tests.
  int TickedChordCount() const {
    int n = 0;
    // Counts the ticked entries across the whole chord array.
    for (bool t : ChordTicks) n += t ? 1 : 0;
    return n;
  }
  std::string Column(int row, int column) const {
    // Looks up the stored rows by position, row first, then the column within that row.
    return Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
};

}  // namespace qv::fakes
