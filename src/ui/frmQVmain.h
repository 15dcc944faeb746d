#pragma once
// The main window's behaviour, whatever toolkit draws it: the user's four
// choices, the test run and the results list with what changed since the
// previous run or a saved file, copy and save, the selection
// commands, the view settings, and loading and saving the options and the
// window's placement. A toolkit window implements IMainView and forwards its
// events here.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/HolderRecord.h"
#include "model/OwnerIndex.h"
#include "model/ProbeSession.h"
#include "model/QVdecl.h"
#include "model/ResultsCompare.h"
#include "model/clsKey.h"
#include "ui/Actions.h"
#include "ui/IdentifyController.h"
#include "ui/MainView.h"

namespace qv::ui {

class TFormMain {
 public:
  explicit TFormMain(IMainView& view);
  ~TFormMain();
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // --- window events
  // Sets up the controls and applies the saved options. The view exists and
  // is not shown yet; the placement it should be shown with follows from
  // StoredPlacement.
  void FormCreate();
  // The placement saved by the last run, pulled onto the monitors that exist
  // now; nothing when there is none or it cannot be read (the default size then).
  std::optional<TWindowPlacement> StoredPlacement() const;
  // The window is about to close: hands the choices to the options, saves
  // them and the window's placement. Closing is never refused.
  bool FormCloseQuery();
  // The session ends (log-off, shutdown) or its manager asks for the data:
  // saves what closing saves, since the process may end without a close.
  // A close that follows writes again only when something changed since.
  void FormEndSession();
  void FormDestroy();

  // Runs a command as its menu item, button or shortcut would; a disabled
  // command does nothing. An error ends up in the view's error report.
  void Execute(TActionId id);
  // The command that the key press runs, if any (F5 moves between commands).
  std::optional<TActionId> ActionForShortCut(TActionShortCut shortCut) const;
  const TAction& Action(TActionId id) const { return FActions[id]; }
  void HeaderClicked(int column);

  // --- the user's choices, read from and written to the view
  TModChords ModChords() const;
  void SetModChords(TModChords value);
  TKeyGroups KeyGroups() const;
  void SetKeyGroups(TKeyGroups value);
  TShowActiveFilter ShowActiveFilter() const;
  void SetShowActiveFilter(TShowActiveFilter value);
  bool ShowGridlines() const;
  void SetShowGridlines(bool value);

  // --- operations (public for the toolkits' and the tests' sake)
  void InitControls();
  void ApplyViewSettings();
  void RunHotkeyTest();
  void FillResultsList();
  void ShowTotals();
  void ClearResults();
  void ShowResultsPage();
  void ActionListMainUpdate();
  void ResultsToStrings(bool SelectedOnly, bool IncludeHeader, std::vector<std::string>& Lines) const;
  void CopyResultsToClipboard();
  void SaveResultsToFile();
  // Asks for a saved results file and shows the rows of the last run whose
  // state differs from it, or that it lacks; the status bar says how many.
  void CompareWithSavedResults();
  void SelectChordsBySize(int ModCount);
  void SelectAllModChords();
  void ClearModChords();
  void SelectAllKeyGroups();
  void ClearKeyGroups();
  void OptionsToForm();
  void FormToOptions();

  // --- who holds a hotkey, by display row of the results list (empty outside)
  // One line for the status bar and the row's tooltip: "Alt+Ctrl+T: held by
  // another program; likely xterm (xbindkeys, ~/.xbindkeysrc line 3)".
  std::string OwnerText(int row) const;
  // The evidence that "Who Holds This Hotkey?" shows: source, file and line
  // of each declaration and whether its program runs.
  std::string OwnerEvidence(int row) const;
  // Who holds what, as far as the runs, the system and the presses told.
  const THolderRecord& Holders() const { return FHolders; }

  // Identification by pressing; the dialog's events go here.
  TIdentifyController& Identification() { return FIdentify; }
  bool Identifying() const { return FIdentify.Active(); }

  // Where the declarations come from; each test run reads them anew. The
  // system's own sources until replaced.
  void SetOwnerSources(TOwnerSources sources) { FOwnerSources = std::move(sources); }
  // The system that runs, questions and the press watch ask; the front end's
  // session, which must outlive the window. Without one, the first question
  // starts a session of the window's own (and tries again next time when the
  // system cannot be probed).
  void SetProbeSession(TProbeSession* session) { FSession = session; }

  const TKeyList& Hotkeys() const { return FHotkeys; }
  // The rows as the list shows them, in display order.
  const std::vector<TResultRow>& ResultRows() const { return FRows; }
  const std::string& SaveFileName() const { return FSaveFileName; }
  const std::string& SaveInitialDir() const { return FSaveInitialDir; }
  // The window-state file; empty when the configuration folder is unknown.
  std::string FormStateFileName() const;

 private:
  void SetActionChecked(TActionId id, bool checked);
  void SetActionEnabled(TActionId id, bool enabled);
  void SetActionShortCut(TActionId id, TActionShortCut shortCut);
  void ShowCommandExecute(TActionId id);
  // What closing saves: the choices and the window's placement.
  struct TSavedState {
    TModChords ModChords;
    TKeyGroups KeyGroups;
    TShowActiveFilter ShowActiveFilter = afShowAll;
    bool ShowGridlines = false;
    TWindowPlacement Placement;
    friend bool operator==(const TSavedState&, const TSavedState&) = default;
  };
  TSavedState CurrentState() const;
  void SaveSettings(bool reportFailure);
  // A failure is reported when asked to; the old placement stays either way.
  void SaveFormState(const TWindowPlacement& placement, bool reportFailure);
  void Dispatch(TActionId id);
  void ShowOwnerEvidenceExecute();
  void AskServerExecute();
  void IdentifyExecute();
  void IdentifiedPress(const platform::TObservedPress& press);
  TProbeSession& Session();
  // The display row of the combination; -1 when the list does not show it.
  int DisplayRowOf(TModChord chord, int keyCode) const;
  // The rows of the last run, as a saved file would hold them.
  std::vector<TResultEntry> RunEntries();
  // Shows the rows of these keys (indices into the key list), in this order.
  void ShowRows(std::vector<int> keys);
  // The key that a display row shows; nothing outside the rows.
  const TKey* RowKey(int row) const;

  IMainView& FView;
  TKeyList FHotkeys;
  std::array<TAction, ActionCount> FActions;
  // What the list shows, and the index in the key list of each row's key.
  std::vector<TResultRow> FRows;
  std::vector<int> FRowKeys;
  TOwnerSources FOwnerSources;
  TProbeSession* FSession = nullptr;
  std::unique_ptr<TProbeSession> FOwnSession;
  THolderRecord FHolders;
  int FSortColumn = -1;
  bool FSortAscending = true;
  std::string FSaveInitialDir;
  std::string FSaveFileName;
  std::string FFormStateFile;
  // Whether the key list holds a whole run, to compare the next one with.
  bool FHasRun = false;
  // What changed since the previous run; empty after the first.
  std::string FRunChanges;
  std::string FCompareFileName;
  TIdentifyController FIdentify;
  // What the last save wrote; nothing before the first.
  std::optional<TSavedState> FSaved;
};

// The fixed text of the help page.
const std::string& HelpText();

// The save dialog's title and filters.
TSaveDialogRequest DefaultSaveDialog();
// The title and filters of the dialog that opens a file to compare with.
TFileDialogRequest DefaultCompareDialog();

// Whether the name has an extension: a "." after its last folder or drive
// separator (a bare trailing "." counts).
bool HasFileExtension(const std::string& fileName);

// Pulls a saved placement onto the nearest monitor so that the window can be
// reached: too large becomes the work area's size, off-screen moves inside.
TWindowPlacement FitPlacement(TWindowPlacement placement, const std::vector<TRect>& workAreas);

}  // namespace qv::ui
