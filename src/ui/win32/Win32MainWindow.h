#pragma once
// The main window drawn with the common controls: group bar, pages, results
// list, totals, menus and status bar. It draws what the controller pushes and
// forwards every command, key, header click and close request to it.

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/MainView.h"
#include "ui/ViewTexts.h"
#include "ui/frmQVmain.h"
#include "ui/win32/Win32GroupBar.h"
#include "ui/win32/Win32Gui.h"
#include "ui/win32/Win32IdentifyWindow.h"
#include "ui/win32/Win32Menus.h"
#include "ui/win32/Win32RunTiming.h"

namespace qv::ui::win32 {

class TMainWindow final : public IMainView {
 public:
  explicit TMainWindow(HINSTANCE instance);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Creates the window and its controls, hidden, for the controller that
  // gets its events. Throws when the window cannot be created.
  void Create(TFormMain& form);
  HWND Handle() const { return FWindow; }
  // Shows the window the first time: at the stored placement, or at the
  // default size for the monitor's DPI.
  void ShowFirst(const std::optional<TWindowPlacement>& placement, int showCommand);
  // The message loop's hook: shortcuts of the commands, page keys and dialog
  // navigation. True when the message has been dealt with.
  bool PreTranslateMessage(MSG& message);

  // --- IMainView
  void SetCaption(const std::string& caption) override;
  void SetStatusFields(const std::string& product, const std::string& version) override;
  void SetModChordItems(const std::vector<std::string>& captions) override;
  void SetKeyGroupItems(const std::vector<std::string>& captions) override;
  void SetGroupRows(const std::vector<TGroupRow>& rows) override;
  void SetHelpText(const std::string& text) override;
  bool ModChordTicked(TModChord chord) const override;
  void SetModChordTicked(TModChord chord, bool ticked) override;
  bool KeyGroupTicked(TKeyGroup group) const override;
  void SetKeyGroupTicked(TKeyGroup group, bool ticked) override;
  void SetResultRows(const std::vector<TResultRow>& rows) override;
  std::vector<int> SelectedResultRows() const override;
  void SetSelectedResultRows(const std::vector<int>& rows) override;
  void SetSortMarker(int column, TSortDirection direction) override;
  void SetTotal(TTotalField field, const std::string& text) override;
  void SetTotalBold(TTotalField field, bool bold) override;
  void SetChangeStatus(const std::string& text) override;
  void SetGridlines(bool on) override;
  void ActionChanged(TActionId id, const TAction& action) override;
  void SetActivePage(TPage page) override;
  void FocusResults() override;
  void SetBusy(bool busy) override;
  // The dialogs and the clipboard: Win32Dialogs.cpp.
  std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) override;
  std::optional<std::string> RunOpenDialog(const TFileDialogRequest& request) override;
  bool ConfirmReplace(const std::string& fileName) override;
  void SetClipboardText(const std::string& text) override;
  void ShowAbout() override;
  void ShowError(const std::string& message) override;
  void ShowOwnerEvidence(const std::string& title, const std::string& text) override;
  void OwnersChanged() override;
  void SetCurrentResultRow(int row) override;
  // The identification window: Win32Dialogs.cpp.
  void ShowIdentifyDialog(const TIdentifyDialogRequest& request) override;
  void PutIdentifyRowFirst(const TIdentifyRow& row, int replaces) override;
  void SetIdentifyStatus(const std::string& text) override;
  void CloseIdentifyDialog() override;
  // The open identification window; nullptr when none is open.
  TIdentifyWindow* IdentifyWindow() const { return FIdentify && FIdentify->IsOpen() ? FIdentify.get() : nullptr; }
  void Close() override;
  // The placement on the monitors: Win32Placement.cpp.
  TWindowPlacement Placement() const override;
  void SetPlacement(const TWindowPlacement& placement) override;
  std::vector<TRect> MonitorWorkAreas() const override;

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMain(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandlePanel(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
  // Messages that the pages and the main window share: commands, list
  // notifications, right-clicks, owner-drawn tabs.
  bool HandleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT HandleNotify(const NMHDR& header);

  void CreateControls();
  void ApplyDpi(UINT dpi);
  void Layout();
  void ShowPage(int page);
  void PaintTotals(HDC dc);
  void DrawTab(const DRAWITEMSTRUCT& item);
  void ContextMenu(HWND source, POINT screen);
  void RunCommand(TActionId id);
  void GetResultText(NMLVDISPINFOW& info) const;
  void ShowOwnerStatus(int row);
  // Splits the status bar: product and change fields as wide as their texts,
  // the version field at its default width, the owner field in the rest.
  void LayoutStatusBar();
  int StatusTextWidth(const std::wstring& text) const;
  std::optional<std::string> RunFileDialog(const TFileDialogRequest& request, bool save);
  int FindResultRow(const NMLVFINDITEMW& find) const;
  void SetListFonts();

  HINSTANCE FInstance;
  HWND FWindow = nullptr;
  TFormMain* FForm = nullptr;
  UINT FDpi = 96;
  TFonts FFonts;

  TGroupBar FGroupBar;
  TMenus FMenus;
  std::array<TBitmap, 3> FMenuPictures;
  HWND FPages = nullptr;
  std::array<HWND, 3> FPagePanels{};
  HWND FTotals = nullptr;
  HWND FHotkeys = nullptr;
  HWND FGroups = nullptr;
  HWND FHelp = nullptr;
  HWND FStatus = nullptr;
  std::string FStatusProduct;
  std::string FStatusVersion;
  std::string FStatusChanges;
  std::wstring FStatusOwner;
  TBrush FPageBrush;

  const std::vector<TResultRow>* FRows = nullptr;
  std::array<std::string, 3> FTotalTexts;
  std::array<bool, 3> FTotalBold{};
  int FBusy = 0;
  HWND FLastFocus = nullptr;
  bool FFirstShowMaximized = false;
  TRunTiming FRunTiming;
  // Kept after the user closes it, until the next one opens or this window goes.
  std::unique_ptr<TIdentifyWindow> FIdentify;
};

}  // namespace qv::ui::win32
