#pragma once
// What the main window's behaviour needs from a window toolkit. A view draws
// and forwards: it owns the controls, keeps the ticks of the two check groups
// and the selection of the results list, and tells the controller about every
// command, header click and close request. Everything else (which rows, in
// which order, which totals, which marks and shortcuts) the controller decides
// and pushes here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/QVdecl.h"
#include "model/ResultsText.h"
#include "model/clsGroupListing.h"
#include "ui/Actions.h"

namespace qv::ui {

enum class TPage : std::uint8_t { tabMain, tabKeyGroups, tabAbout };
inline constexpr int PageCount = 3;
enum class TTotalField : std::uint8_t { stResultTotal, stResultActive, stResultInactive };
inline constexpr int TotalFieldCount = 3;
enum class TSortDirection : std::uint8_t { None, Ascending, Descending };

using TResultRow = std::array<std::string, ResultColumnCount>;

// What a save or open dialog starts with. Filter: pairs of description and
// pattern list, the patterns separated by ";".
struct TFileDialogRequest {
  std::string Title;
  std::vector<std::pair<std::string, std::string>> Filters;
  std::string InitialDir;
  std::string FileName;
};
using TSaveDialogRequest = TFileDialogRequest;

// A rectangle on the virtual screen, in the toolkit's pixels.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The window's normal (not maximised) frame and whether it is maximised.
struct TWindowPlacement {
  TRect Bounds;
  bool Maximized = false;
  friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

// How often a view's open identification dialog calls its controller's Tick.
inline constexpr int IdentifyTickMilliseconds = 15;

// One press in the identification dialog, in the order of IdentifyListColumns.
inline constexpr int IdentifyColumnCount = 5;
using TIdentifyRow = std::array<std::string, IdentifyColumnCount>;
// The column of the holder's path, which may be long: its tooltip shows it whole.
inline constexpr int IdentifyPathColumn = 3;

// What the identification dialog says and offers when it opens.
struct TIdentifyDialogRequest {
  std::string Title;
  // What is watched, for how long and what is kept, in plain words.
  std::string Explanation;
  // The check box that keeps the holder from acting on a press, where the
  // system allows that; not shown otherwise.
  bool OffersKeepFromActing = false;
  bool KeepFromActing = true;
};

class IMainView {
 public:
  virtual ~IMainView() = default;

  // --- set up once, by the controller's FormCreate
  virtual void SetCaption(const std::string& caption) = 0;
  // The status bar's two fields: product name, and "Version" with the version.
  virtual void SetStatusFields(const std::string& product, const std::string& version) = 0;
  // Check-box captions in member order ("&" marks the accelerator).
  virtual void SetModChordItems(const std::vector<std::string>& captions) = 0;
  virtual void SetKeyGroupItems(const std::vector<std::string>& captions) = 0;
  virtual void SetGroupRows(const std::vector<TGroupRow>& rows) = 0;
  virtual void SetHelpText(const std::string& text) = 0;

  // --- ticks of the check groups, item i standing for the member of ordinal i
  virtual bool ModChordTicked(TModChord chord) const = 0;
  virtual void SetModChordTicked(TModChord chord, bool ticked) = 0;
  virtual bool KeyGroupTicked(TKeyGroup group) const = 0;
  virtual void SetKeyGroupTicked(TKeyGroup group, bool ticked) = 0;

  // --- results list
  // The list shows exactly these rows in this order. The controller keeps the
  // vector alive and unchanged until the next call, so a view may show it
  // without copying; the list is redrawn once per call. Selection is cleared.
  virtual void SetResultRows(const std::vector<TResultRow>& rows) = 0;
  // Display indices of the selected rows, ascending.
  virtual std::vector<int> SelectedResultRows() const = 0;
  virtual void SetSelectedResultRows(const std::vector<int>& rows) = 0;
  // column -1 (or direction None): no marker.
  virtual void SetSortMarker(int column, TSortDirection direction) = 0;

  virtual void SetTotal(TTotalField field, const std::string& text) = 0;
  virtual void SetTotalBold(TTotalField field, bool bold) = 0;
  // The status bar's field that says what changed: since the previous run, or
  // against a saved file. Empty: the field shows nothing.
  virtual void SetChangeStatus(const std::string& text) = 0;
  // Both lists, the results and the key groups.
  virtual void SetGridlines(bool on) = 0;

  // --- commands: the view shows the action in its menus and keys
  virtual void ActionChanged(TActionId id, const TAction& action) = 0;

  // --- pages, focus, cursor
  virtual void SetActivePage(TPage page) = 0;
  // May throw when the window cannot take the focus; the controller ignores that.
  virtual void FocusResults() = 0;
  virtual void SetBusy(bool busy) = 0;

  // --- dialogs and the clipboard
  // The chosen file name, or nothing when the user cancelled.
  virtual std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) = 0;
  // The chosen existing file, or nothing when the user cancelled.
  virtual std::optional<std::string> RunOpenDialog(const TFileDialogRequest& request) = 0;
  // Asked when ".txt" was added to the chosen name and that file exists.
  virtual bool ConfirmReplace(const std::string& fileName) = 0;
  // Text with CR LF line ends; the view converts to what its clipboard wants.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual void ShowAbout() = 0;
  // The evidence of who holds a hotkey: a title and lines ended by CR LF.
  virtual void ShowOwnerEvidence(const std::string& title, const std::string& text) = 0;
  // The owners of the rows changed: the status bar's owner line (and any
  // tooltip shown) reads them again.
  virtual void OwnersChanged() = 0;
  // Selects the row alone, makes it the current one and scrolls it into view.
  virtual void SetCurrentResultRow(int row) = 0;

  // --- the identification dialog: modeless, at most one. While it is open
  // the view calls TIdentifyController::Tick every IdentifyTickMilliseconds,
  // tells it when the check box changes, and when the dialog closes.
  // Opens it with no rows, or brings the open one to the front.
  virtual void ShowIdentifyDialog(const TIdentifyDialogRequest& request) = 0;
  // Puts the row at the top and selects it; `replaces` is the index of the
  // row it takes the place of (a combination pressed again), or -1.
  virtual void PutIdentifyRowFirst(const TIdentifyRow& row, int replaces) = 0;
  // One line under the rows; empty hides it.
  virtual void SetIdentifyStatus(const std::string& text) = 0;
  // Closes it without calling back.
  virtual void CloseIdentifyDialog() = 0;

  // The top-level error report.
  virtual void ShowError(const std::string& message) = 0;

  // --- the window itself
  // Asks the window to close; it comes back through the controller's FormCloseQuery.
  virtual void Close() = 0;
  virtual TWindowPlacement Placement() const = 0;
  virtual void SetPlacement(const TWindowPlacement& placement) = 0;
  // The work areas of the monitors, the primary first.
  virtual std::vector<TRect> MonitorWorkAreas() const = 0;
};

}  // namespace qv::ui
