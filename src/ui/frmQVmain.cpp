#include "ui/frmQVmain.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <utility>
#include <numeric>

#include "VersionRecord.h"
#include "config/clsSysFolders.h"
#include "config/gfFileVersionInfo.h"
#include "model/HotkeyText.h"
#include "model/TestRun.h"
#include "model/owners/OwnerSources.h"
#include "model/clsGroupListing.h"
#include "persist/clsConfig.h"
#include "platform/FileSystem.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/IniFiles.h"
#include "support/SysUtils.h"
#include "support/gfPaths.h"
#include "support/gfStrings.h"
#include "support/gfSystem.h"
#include "ui/dmMaster.h"

namespace qv::ui {

namespace {

constexpr const char* FormStateSection = "FormState";
constexpr const char* DefaultSaveName = "quorvel.txt";

constexpr std::array<TActionId, ShowActiveFilterCount> ShowCommands = {aHotkeyListShowAll, aHotkeyListShowOnlyActive,
                                                                       aHotkeyListShowOnlyInactive};

// Shows the busy cursor for as long as it lives, however the work ends.
class TBusyCursor {
 public:
  explicit TBusyCursor(IMainView& view) : FView(view) { FView.SetBusy(true); }
  ~TBusyCursor() { FView.SetBusy(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  IMainView& FView;
};

TResultRow RowOf(TKey& key) {
  const std::vector<std::string> cells = ResultCells(key);
  TResultRow row;
  std::copy(cells.begin(), cells.end(), row.begin());
  return row;
}

std::string JoinRow(const TResultRow& row) { return JoinResultCells(std::vector<std::string>(row.begin(), row.end())); }

// "3 newly held, 1 freed, 24 newly tested"; empty when nothing differs. The
// words for rows on one side only are the caller's.
std::string ChangeCounts(const TResultsComparison& comparison, const char* onlyInOld, const char* onlyInNew) {
  const std::pair<TResultChange, const char*> parts[] = {
      {rcNewlyHeld, "newly held"}, {rcNewlyFree, "freed"}, {rcOnlyInOld, onlyInOld}, {rcOnlyInNew, onlyInNew}};
  std::vector<std::string> texts;
  for (const auto& [change, words] : parts) {
    if (comparison.Counts[change] > 0) texts.push_back(std::to_string(comparison.Counts[change]) + " " + words);
  }
  return JoinStrings(texts, ", ");
}

long long Overlap(const TRect& a, const TRect& b) {
  const long long w = std::min<long long>(a.Left + a.Width, b.Left + b.Width) - std::max(a.Left, b.Left);
  const long long h = std::min<long long>(a.Top + a.Height, b.Top + b.Height) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Distance between two rectangles along the axes (0 when they touch or overlap).
long long Gap(const TRect& a, const TRect& b) {
  auto axis = [](long long a0, long long a1, long long b0, long long b1) {
    return std::max<long long>({0, b0 - a1, a0 - b1});
  };
  const long long dx = axis(a.Left, a.Left + a.Width, b.Left, b.Left + b.Width);
  const long long dy = axis(a.Top, a.Top + a.Height, b.Top, b.Top + b.Height);
  return dx * dx + dy * dy;
}

}  // namespace

TFormMain::TFormMain(IMainView& view)
    : FView(view),
      FActions(DefaultActions()),
      FOwnerSources(NativeOwnerSources()),
      FIdentify(view, {[this](const platform::TObservedPress& press) { IdentifiedPress(press); },
                       [this] { ActionListMainUpdate(); }}) {}

TFormMain::~TFormMain() = default;

// ---------------------------------------------------------------- start-up

void TFormMain::FormCreate() {
  FHotkeys.Clear();
  FView.SetActivePage(TPage::tabMain);
  FSaveInitialDir = GetSystemFolder(TSystemFolder::Personal);
  FSaveFileName = NormalizeFolderPath(FSaveInitialDir) + DefaultSaveName;
  FFormStateFile = AppConfig ? AppConfig->FormStateFilename() : std::string();
  InitControls();
  for (int id = 0; id < ActionCount; ++id) FView.ActionChanged(TActionId(id), FActions[id]);
  ActionListMainUpdate();
  OptionsToForm();
  ApplyViewSettings();
}

void TFormMain::InitControls() {
  const TFileVersionInfo* version = AppConfig ? &AppConfig->VersionInfo() : nullptr;
  const std::string product = version ? version->ProductName() : std::string(qv::version::ProductName);
  FView.SetCaption(product);
  FView.SetStatusFields(product, "Version " + (version ? version->FileVersion() : std::string()));

  std::vector<std::string> groupCaptions(KeyGroupCaptions.begin(), KeyGroupCaptions.end());
  FView.SetKeyGroupItems(groupCaptions);
  std::vector<std::string> chordCaptions(ModChordCaptions.begin(), ModChordCaptions.end());
  FView.SetModChordItems(chordCaptions);

  FView.SetGroupRows(GroupTableRows());
  FView.SetHelpText(HelpText());
}

// ------------------------------------------------------------- properties

TModChords TFormMain::ModChords() const {
  TModChords chords;
  for (TModChord chord : AllModChords) {
    if (FView.ModChordTicked(chord)) chords.Include(chord);
  }
  return chords;
}

void TFormMain::SetModChords(TModChords value) {
  for (TModChord chord : AllModChords) FView.SetModChordTicked(chord, value.Contains(chord));
}

TKeyGroups TFormMain::KeyGroups() const {
  TKeyGroups groups;
  for (TKeyGroup group : AllKeyGroups) {
    if (FView.KeyGroupTicked(group)) groups.Include(group);
  }
  return groups;
}

void TFormMain::SetKeyGroups(TKeyGroups value) {
  for (TKeyGroup group : AllKeyGroups) FView.SetKeyGroupTicked(group, value.Contains(group));
}

TShowActiveFilter TFormMain::ShowActiveFilter() const {
  if (FActions[aHotkeyListShowOnlyActive].Checked) return afShowOnlyActive;
  if (FActions[aHotkeyListShowOnlyInactive].Checked) return afShowOnlyInactive;
  return afShowAll;
}

void TFormMain::SetShowActiveFilter(TShowActiveFilter value) { SetActionChecked(ShowCommands[value], true); }

bool TFormMain::ShowGridlines() const { return FActions[aShowGridlines].Checked; }

void TFormMain::SetShowGridlines(bool value) { SetActionChecked(aShowGridlines, value); }

// ---------------------------------------------------------------- actions

void TFormMain::SetActionChecked(TActionId id, bool checked) {
  TAction& action = FActions[id];
  if (checked && action.GroupIndex != 0) {
    // Radio items: marking one takes the mark off the others of its group.
    for (int other = 0; other < ActionCount; ++other) {
      if (other != id && FActions[other].GroupIndex == action.GroupIndex && FActions[other].Checked) {
        FActions[other].Checked = false;
        FView.ActionChanged(TActionId(other), FActions[other]);
      }
    }
  }
  if (action.Checked == checked) return;
  action.Checked = checked;
  FView.ActionChanged(id, action);
}

void TFormMain::SetActionEnabled(TActionId id, bool enabled) {
  if (FActions[id].Enabled == enabled) return;
  FActions[id].Enabled = enabled;
  FView.ActionChanged(id, FActions[id]);
}

void TFormMain::SetActionShortCut(TActionId id, TActionShortCut shortCut) {
  if (FActions[id].ShortCut == shortCut) return;
  FActions[id].ShortCut = shortCut;
  FView.ActionChanged(id, FActions[id]);
}

std::optional<TActionId> TFormMain::ActionForShortCut(TActionShortCut shortCut) const {
  if (shortCut.IsEmpty()) return std::nullopt;
  for (int id = 0; id < ActionCount; ++id) {
    if (!FActions[id].Hidden && FActions[id].ShortCut == shortCut) return TActionId(id);
  }
  return std::nullopt;
}

void TFormMain::Execute(TActionId id) {
  if (!FActions[id].Enabled) return;
  try {
    if (FActions[id].AutoCheck) {
      // Radio items mark themselves; the others toggle.
      SetActionChecked(id, FActions[id].GroupIndex != 0 ? true : !FActions[id].Checked);
    }
    Dispatch(id);
  } catch (const std::exception& e) {
    FView.ShowError(e.what());
  }
}

void TFormMain::Dispatch(TActionId id) {
  switch (id) {
    case aTestHotkeys: RunHotkeyTest(); break;
    case aExit: FView.Close(); break;
    case aModKeysSelectAll: SelectAllModChords(); break;
    case aModKeysSelectNone: ClearModChords(); break;
    case aNormalKeysSelectAll: SelectAllKeyGroups(); break;
    case aNormalKeysSelectNone: ClearKeyGroups(); break;
    case aNodKeysSelectChords1: SelectChordsBySize(1); break;
    case aNodKeysSelectChords2: SelectChordsBySize(2); break;
    case aNodKeysSelectChords3: SelectChordsBySize(3); break;
    case aFilter:
    case aFilterClear: break;
    case aHotkeyListCopy: CopyResultsToClipboard(); break;
    case aHotkeyListSave: SaveResultsToFile(); break;
    case aHotkeyListSelectAll: {
      std::vector<int> all(FRows.size());
      std::iota(all.begin(), all.end(), 0);
      FView.SetSelectedResultRows(all);
      break;
    }
    case aShowGridlines: ApplyViewSettings(); break;
    case aHotkeyListShowAll:
    case aHotkeyListShowOnlyActive:
    case aHotkeyListShowOnlyInactive: ShowCommandExecute(id); break;
    case aAbout:
      GetMasterDataModule();
      FView.ShowAbout();
      break;
    case aHotkeyListWhoHolds: ShowOwnerEvidenceExecute(); break;
    case aHotkeyListCompare: CompareWithSavedResults(); break;
    case aHotkeyListIdentify: IdentifyExecute(); break;
    case aHotkeyListAskServer: AskServerExecute(); break;
  }
}

void TFormMain::ActionListMainUpdate() {
  const bool hasRows = !FRows.empty();
  for (TActionId id : {aHotkeyListSelectAll, aHotkeyListCopy, aHotkeyListSave, aHotkeyListWhoHolds}) {
    SetActionEnabled(id, hasRows);
  }
  // A run whose rows the filter or an earlier comparison hides can still be compared.
  SetActionEnabled(aHotkeyListCompare, FHasRun && FHotkeys.Count() > 0);
  // Asking the server presses a key of its own, which an observation would see.
  SetActionEnabled(aHotkeyListAskServer, FHasRun && FHotkeys.Count() > 0 && !Identifying());
}

// ----------------------------------------------------------- view settings

void TFormMain::ApplyViewSettings() {
  FView.SetGridlines(ShowGridlines());
  // F5 sits on the command after the current one: all, only active, only inactive, all...
  const TShowActiveFilter filter = ShowActiveFilter();
  const TActionId next = ShowCommands[(filter + 1) % ShowActiveFilterCount];
  for (TActionId id : ShowCommands) SetActionShortCut(id, id == next ? TActionShortCut{0, VK_F5_CODE} : TActionShortCut{});
  FView.SetTotalBold(TTotalField::stResultActive, filter == afShowOnlyActive);
  FView.SetTotalBold(TTotalField::stResultInactive, filter == afShowOnlyInactive);
}

void TFormMain::ShowCommandExecute(TActionId) {
  ApplyViewSettings();
  FillResultsList();
}

// ---------------------------------------------------------------- test run

void TFormMain::RunHotkeyTest() {
  TBusyCursor busy(FView);
  // A system that cannot be probed leaves the list as it was.
  THotkeyTestRun run(Session(), FOwnerSources);
  std::optional<std::vector<TResultEntry>> previous;
  if (FHasRun) previous = RunEntries();
  // A run that fails half-way is no run to compare the next one with.
  FHasRun = false;
  FRunChanges.clear();
  FHotkeys.Clear();
  FHotkeys.AddCombinations(ModChords(), KeyGroups());
  try {
    run.Run(FHotkeys);
  } catch (...) {
    // The rows of the earlier run are gone with its keys.
    FHotkeys.Clear();
    ClearResults();
    throw;
  }
  FHasRun = true;
  if (previous) {
    const std::string counts =
        ChangeCounts(CompareResults(*previous, RunEntries()), "no longer tested", "newly tested");
    FRunChanges = counts.empty() ? "No change since the previous run" : counts + " since the previous run";
  }
  FHolders.RunFinished(FHotkeys);
  FHolders.SetDeclared(run.TakeOwners());
  FillResultsList();
  if (!run.OwnerError().empty()) FView.ShowError("Cannot tell who holds the hotkeys: " + run.OwnerError());
}

void TFormMain::FillResultsList() {
  TBusyCursor busy(FView);
  ClearResults();
  const TShowActiveFilter filter = ShowActiveFilter();
  std::vector<int> keys;
  for (int i = 0; i < FHotkeys.Count(); ++i) {
    if (ShowsKey(filter, FHotkeys.Items(i))) keys.push_back(i);
  }
  ShowRows(std::move(keys));
  FView.SetChangeStatus(FRunChanges);
  ActionListMainUpdate();
  ShowResultsPage();
}

std::vector<TResultEntry> TFormMain::RunEntries() {
  std::vector<TResultEntry> entries;
  entries.reserve(static_cast<std::size_t>(FHotkeys.Count()));
  for (int i = 0; i < FHotkeys.Count(); ++i) entries.push_back(ResultEntryOf(FHotkeys.Items(i)));
  return entries;
}

TFileDialogRequest DefaultCompareDialog() {
  TFileDialogRequest request = DefaultSaveDialog();
  request.Title = "Compare with saved results";
  return request;
}

void TFormMain::CompareWithSavedResults() {
  TFileDialogRequest request = DefaultCompareDialog();
  request.InitialDir = FSaveInitialDir;
  // The file saved last is the likeliest to compare with.
  request.FileName = FCompareFileName.empty() ? FSaveFileName : FCompareFileName;
  const std::optional<std::string> chosen = FView.RunOpenDialog(request);
  if (!chosen) return;
  FCompareFileName = *chosen;
  // A file that cannot be read leaves the list as it was.
  const std::vector<TResultEntry> saved = ReadResultsFile(*chosen);

  TBusyCursor busy(FView);
  const TResultsComparison comparison = CompareResults(saved, RunEntries());
  std::vector<int> changed;
  for (const TResultDifference& difference : comparison.Differences) {
    if (difference.NewIndex >= 0) changed.push_back(difference.NewIndex);
  }
  std::sort(changed.begin(), changed.end());
  ClearResults();
  ShowRows(std::move(changed));
  const std::string counts = ChangeCounts(comparison, "only in the file", "only in this run");
  FView.SetChangeStatus("Compared with " + ExtractFileName(*chosen) + ": " + (counts.empty() ? "no change" : counts));
  ActionListMainUpdate();
  ShowResultsPage();
}

void TFormMain::ShowTotals() {
  FView.SetTotal(TTotalField::stResultTotal, std::to_string(FHotkeys.Count()));
  FView.SetTotal(TTotalField::stResultActive, std::to_string(FHotkeys.ActiveKeyCount()));
  FView.SetTotal(TTotalField::stResultInactive, std::to_string(FHotkeys.InactiveKeyCount()));
}

void TFormMain::ShowRows(std::vector<int> keys) {
  std::vector<TResultRow> rows;
  rows.reserve(keys.size());
  for (int index : keys) rows.push_back(RowOf(FHotkeys.Items(index)));
  FRows = std::move(rows);
  FRowKeys = std::move(keys);
  FView.SetResultRows(FRows);
}

void TFormMain::ClearResults() {
  FRows.clear();
  FRowKeys.clear();
  FView.SetResultRows(FRows);
  FSortColumn = -1;
  FSortAscending = true;
  FView.SetSortMarker(-1, TSortDirection::None);
  ActionListMainUpdate();
  ShowTotals();
}

void TFormMain::ShowResultsPage() {
  FView.SetActivePage(TPage::tabMain);
  try {
    FView.FocusResults();
  } catch (...) {
    // A window that cannot take the focus just now still shows its results.
  }
}

void TFormMain::HeaderClicked(int column) {
  if (column < 0 || column >= ResultColumnCount) return;
  if (column == FSortColumn) {
    FSortAscending = !FSortAscending;
  } else {
    FSortColumn = column;
    FSortAscending = true;
  }
  // Text order without regard to case; empty cells after the others when ascending.
  auto ascending = [this, column](int a, int b) {
    const std::string& x = FRows[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)];
    const std::string& y = FRows[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)];
    if (x.empty() != y.empty()) return y.empty();
    return platform::CompareTextIgnoreCase(x, y) < 0;
  };
  std::vector<int> order(FRows.size());
  std::iota(order.begin(), order.end(), 0);
  if (FSortAscending) {
    std::stable_sort(order.begin(), order.end(), ascending);
  } else {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ascending(b, a); });
  }

  // The selection stays with its rows.
  std::vector<bool> wasSelected(FRows.size(), false);
  for (int row : FView.SelectedResultRows()) {
    if (row >= 0 && static_cast<std::size_t>(row) < FRows.size()) wasSelected[static_cast<std::size_t>(row)] = true;
  }
  std::vector<TResultRow> sorted;
  sorted.reserve(FRows.size());
  std::vector<int> sortedKeys;
  sortedKeys.reserve(FRows.size());
  std::vector<int> selected;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto from = static_cast<std::size_t>(order[i]);
    sorted.push_back(std::move(FRows[from]));
    sortedKeys.push_back(FRowKeys[from]);
    if (wasSelected[from]) selected.push_back(static_cast<int>(i));
  }
  FRows = std::move(sorted);
  FRowKeys = std::move(sortedKeys);
  FView.SetResultRows(FRows);
  FView.SetSelectedResultRows(selected);
  FView.SetSortMarker(FSortColumn, FSortAscending ? TSortDirection::Ascending : TSortDirection::Descending);
}

// ------------------------------------------------------------ who holds it

const TKey* TFormMain::RowKey(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= FRowKeys.size()) return nullptr;
  return &std::as_const(FHotkeys).Items(FRowKeys[static_cast<std::size_t>(row)]);
}

int TFormMain::DisplayRowOf(TModChord chord, int keyCode) const {
  for (std::size_t row = 0; row < FRowKeys.size(); ++row) {
    const TKey& key = std::as_const(FHotkeys).Items(FRowKeys[row]);
    if (key.ModChord() == chord && key.KeyCode() == keyCode) return static_cast<int>(row);
  }
  return -1;
}

std::string TFormMain::OwnerText(int row) const {
  const TKey* key = RowKey(row);
  return key ? FHolders.Line(key->ModChord(), key->KeyCode(), key->ProbedRegistered()) : std::string();
}

std::string TFormMain::OwnerEvidence(int row) const {
  const TKey* key = RowKey(row);
  return key ? FHolders.Evidence(key->ModChord(), key->KeyCode(), key->ProbedRegistered()) : std::string();
}

TProbeSession& TFormMain::Session() {
  if (FSession) return *FSession;
  if (!FOwnSession) FOwnSession = std::make_unique<TProbeSession>();
  return *FOwnSession;
}

void TFormMain::AskServerExecute() {
  const std::string title = StripAccelerator(FActions[aHotkeyListAskServer].Caption);
  THeldKeyHolders named;
  {
    TBusyCursor busy(FView);
    named = NameHeldKeyHolders(FHotkeys, Session().Namer());
  }
  if (named.Keys.empty()) {
    FView.ShowOwnerEvidence(title, "No combination of the last test is held.\r\n");
    return;
  }
  if (!named.Note.empty()) {
    // Nothing is guessed: the likely owners stay as they were.
    FView.ShowOwnerEvidence(title, "The X server named no holder: " + named.Note + ".\r\n");
    return;
  }
  const int count = FHolders.SystemNamed(named);
  FView.OwnersChanged();
  FView.SetChangeStatus("The X server named the holders of " + std::to_string(count) + " of " +
                        std::to_string(named.Keys.size()) + " held combinations");
}

// ------------------------------------------------- identification by pressing

void TFormMain::IdentifyExecute() {
  std::string title = StripAccelerator(FActions[aHotkeyListIdentify].Caption);
  if (title.ends_with("...")) title.resize(title.size() - 3);
  FIdentify.Open(Session().Watch(), title);
}

void TFormMain::IdentifiedPress(const platform::TObservedPress& press) {
  FHolders.PressSeen(press);
  // The row shows on its page; the keyboard focus stays with the dialog.
  const int row = DisplayRowOf(ModChordOf(press.Hotkey.Modifiers), static_cast<int>(press.Hotkey.KeyCode));
  if (row >= 0) {
    FView.SetActivePage(TPage::tabMain);
    FView.SetCurrentResultRow(row);
  }
  FView.OwnersChanged();
}

void TFormMain::ShowOwnerEvidenceExecute() {
  const std::vector<int> selected = FView.SelectedResultRows();
  const std::string text = selected.empty() ? std::string() : OwnerEvidence(selected.front());
  FView.ShowOwnerEvidence(StripAccelerator(FActions[aHotkeyListWhoHolds].Caption),
                          text.empty() ? "Select a row of the results list first.\r\n" : text);
}

// ------------------------------------------------------------ copy and save

void TFormMain::ResultsToStrings(bool SelectedOnly, bool IncludeHeader, std::vector<std::string>& Lines) const {
  if (IncludeHeader) Lines.push_back(ResultsHeaderLine());
  std::vector<bool> selected(FRows.size(), !SelectedOnly);
  if (SelectedOnly) {
    for (int row : FView.SelectedResultRows()) {
      if (row >= 0 && static_cast<std::size_t>(row) < FRows.size()) selected[static_cast<std::size_t>(row)] = true;
    }
  }
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    if (selected[i]) Lines.push_back(JoinRow(FRows[i]));
  }
}

void TFormMain::CopyResultsToClipboard() {
  std::vector<std::string> lines;
  ResultsToStrings(true, false, lines);
  FView.SetClipboardText(ResultLinesToText(lines));
}

TSaveDialogRequest DefaultSaveDialog() {
  return {"Save hotkey listing",
          {{"Tab-delimited text files (*.txt; *.tab)", "*.txt;*.tab"}, {"All files", "*.*"}},
          {},
          {}};
}

bool HasFileExtension(const std::string& fileName) {
  // Windows takes "/" for "\\" in a typed name too.
  const std::size_t separator = fileName.find_last_of(TargetIsWindows ? "\\/:" : "/");
  const std::size_t dot = fileName.rfind('.');
  return dot != std::string::npos && (separator == std::string::npos || dot > separator);
}

void TFormMain::SaveResultsToFile() {
  const std::size_t selectedCount = FView.SelectedResultRows().size();
  TSaveDialogRequest request = DefaultSaveDialog();
  request.InitialDir = FSaveInitialDir;
  request.FileName = FSaveFileName;
  const std::optional<std::string> chosen = FView.RunSaveDialog(request);
  if (!chosen) return;
  FSaveFileName = *chosen;

  std::string fileName = TrimAndUnquote(*chosen);
  if (!HasFileExtension(fileName)) {
    fileName += ".txt";
    // The dialog asked about the name without ".txt"; this one it has not seen.
    if (platform::FileSystem().FileExists(fileName) && !FView.ConfirmReplace(fileName)) return;
  }
  std::vector<std::string> lines;
  ResultsToStrings(selectedCount > 1, true, lines);
  // Written beside the old file and put in its place, so a failed save leaves
  // the earlier file whole.
  const std::uint32_t error =
      platform::FileSystem().WriteFileAtomic(fileName, platform::Utf8ToAnsi(ResultLinesToText(lines)));
  if (error != 0) {
    throw Exception(Format("Cannot create file \"%s\". %s", fileName, platform::SystemErrorMessage(error)));
  }
}

// ------------------------------------------------------ selection commands

void TFormMain::SelectChordsBySize(int ModCount) {
  TModChords chords = ModChords();
  for (TModChord chord : AllModChords) {
    if (ModChordModifierCount(chord) == ModCount) chords.Include(chord);
  }
  SetModChords(chords);
}

void TFormMain::SelectAllModChords() {
  TModChords all;
  for (TModChord chord : AllModChords) all.Include(chord);
  SetModChords(all);
}

void TFormMain::ClearModChords() { SetModChords(TModChords{}); }

void TFormMain::SelectAllKeyGroups() {
  TKeyGroups all;
  for (TKeyGroup group : AllKeyGroups) all.Include(group);
  SetKeyGroups(all);
}

void TFormMain::ClearKeyGroups() { SetKeyGroups(TKeyGroups{}); }

// ---------------------------------------------------- options and closing

void TFormMain::OptionsToForm() {
  if (AppConfig) AppConfig->TryLoadConfig();
  SetKeyGroups(Options->KeyGroups());
  SetModChords(Options->ModChords());
  SetShowActiveFilter(Options->ShowActiveFilter());
  SetShowGridlines(Options->ShowGridlines());
}

void TFormMain::FormToOptions() {
  Options->SetKeyGroups(KeyGroups());
  Options->SetModChords(ModChords());
  Options->SetShowActiveFilter(ShowActiveFilter());
  Options->SetShowGridlines(ShowGridlines());
}

bool TFormMain::FormCloseQuery() {
  SaveSettings(true);
  return true;
}

// A message box now would hold up the log-off, with nobody to read it.
void TFormMain::FormEndSession() { SaveSettings(false); }

TFormMain::TSavedState TFormMain::CurrentState() const {
  return {ModChords(), KeyGroups(), ShowActiveFilter(), ShowGridlines(), FView.Placement()};
}

void TFormMain::SaveSettings(bool reportFailure) {
  // Once per state: the close that may follow the session's end writes
  // nothing again, while a change made after a session manager's save that
  // did not end the session is still kept.
  const TSavedState state = CurrentState();
  if (FSaved == state) return;
  FSaved = state;
  FormToOptions();
  try {
    if (AppConfig) AppConfig->SaveConfig();
  } catch (...) {
    // Settings that cannot be saved must not keep the window open.
  }
  SaveFormState(state.Placement, reportFailure);
}

void TFormMain::FormDestroy() {
  FIdentify.Close();
  FHotkeys.Clear();
}

// ------------------------------------------------------------ window state

std::string TFormMain::FormStateFileName() const { return FFormStateFile; }

std::optional<TWindowPlacement> TFormMain::StoredPlacement() const {
  if (FFormStateFile.empty() || !platform::FileSystem().FileExists(FFormStateFile)) return std::nullopt;
  TMemIniFile ini(FFormStateFile);
  TWindowPlacement placement;
  const int left = ini.ReadInteger(FormStateSection, "Left", INT_MIN);
  const int top = ini.ReadInteger(FormStateSection, "Top", INT_MIN);
  const int width = ini.ReadInteger(FormStateSection, "Width", 0);
  const int height = ini.ReadInteger(FormStateSection, "Height", 0);
  // Bounds that cannot be read are no bounds: the window keeps its default size.
  constexpr int Limit = 1 << 20;
  if (left == INT_MIN || top == INT_MIN || width <= 0 || height <= 0 || width > Limit || height > Limit ||
      left < -Limit || left > Limit || top < -Limit || top > Limit) {
    return std::nullopt;
  }
  placement.Bounds = {left, top, width, height};
  placement.Maximized = ini.ReadBool(FormStateSection, "Maximized", false);
  return FitPlacement(placement, FView.MonitorWorkAreas());
}

void TFormMain::SaveFormState(const TWindowPlacement& placement, bool reportFailure) {
  // Nothing is created for the placement: without its folder it is not kept.
  if (FFormStateFile.empty() || !platform::FileSystem().IsDirectory(ExtractFilePath(FFormStateFile))) return;
  // Nothing can be written to a CD-ROM; that is no news to the user.
  if (AppConfig && AppConfig->SysFolders().RunningFromCDROMDrive()) return;
  try {
    TMemIniFile ini(FFormStateFile);
    ini.EraseSection(FormStateSection);
    ini.WriteInteger(FormStateSection, "Left", placement.Bounds.Left);
    ini.WriteInteger(FormStateSection, "Top", placement.Bounds.Top);
    ini.WriteInteger(FormStateSection, "Width", placement.Bounds.Width);
    ini.WriteInteger(FormStateSection, "Height", placement.Bounds.Height);
    ini.WriteBool(FormStateSection, "Maximized", placement.Maximized);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    // The old placement stays; the user hears why the new one did not.
    if (reportFailure) FView.ShowError(std::string("The window's size and place were not saved: ") + e.what());
  }
}

TWindowPlacement FitPlacement(TWindowPlacement placement, const std::vector<TRect>& workAreas) {
  if (workAreas.empty()) return placement;
  // The monitor showing most of the window, or the nearest when none shows any.
  const TRect& bounds = placement.Bounds;
  const TRect* best = &workAreas.front();
  long long bestOverlap = -1;
  long long bestGap = 0;
  for (const TRect& area : workAreas) {
    const long long overlap = Overlap(bounds, area);
    const long long gap = Gap(bounds, area);
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
      best = &area;
      bestOverlap = overlap;
      bestGap = gap;
    }
  }
  TRect& r = placement.Bounds;
  r.Width = std::min(r.Width, best->Width);
  r.Height = std::min(r.Height, best->Height);
  r.Left = std::clamp(r.Left, best->Left, best->Left + best->Width - r.Width);
  r.Top = std::clamp(r.Top, best->Top, best->Top + best->Height - r.Height);
  return placement;
}

}  // namespace qv::ui
