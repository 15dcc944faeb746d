#pragma once
// The main window in Qt Widgets: draws what the controller decides and
// forwards every command, header click and close request to it.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

#include "ui/MainView.h"
#include "ui/frmQVmain.h"
#include "ui/qt/IdentifyDialog.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace qv::ui::qt {

class TResultsModel;

class TQtMainView final : public QMainWindow, public IMainView {
  Q_OBJECT
 public:
  // Builds the controls and runs the controller's FormCreate; the window is
  // not shown yet.
  explicit TQtMainView(QWidget* parent = nullptr);
  ~TQtMainView() override;

  // Shows the window where the last run left it, or at its default size.
  void ShowWithStoredPlacement();
  // A line above the results about what the probe can see.
  void ShowNotice(const QString& text);
  // Hotkeys cannot be tested here: the message stands where the results would.
  void ShowUnavailable(const QString& text);

  TFormMain& Controller() { return *FController; }
  QAction* ActionOf(TActionId id) const { return FActions[id]; }
  QTableView* ResultsView() const { return FResults; }
  TResultsModel* ResultsModel() const { return FResultsModel; }
  // The open identification dialog; nullptr when none is open.
  TIdentifyDialog* IdentifyDialog() const { return FIdentify; }

  // IMainView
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
  std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) override;
  std::optional<std::string> RunOpenDialog(const TFileDialogRequest& request) override;
  bool ConfirmReplace(const std::string& fileName) override;
  void SetClipboardText(const std::string& text) override;
  void ShowAbout() override;
  void ShowError(const std::string& message) override;
  void ShowOwnerEvidence(const std::string& title, const std::string& text) override;
  void OwnersChanged() override;
  void SetCurrentResultRow(int row) override;
  void ShowIdentifyDialog(const TIdentifyDialogRequest& request) override;
  void PutIdentifyRowFirst(const TIdentifyRow& row, int replaces) override;
  void SetIdentifyStatus(const std::string& text) override;
  void CloseIdentifyDialog() override;
  void Close() override;
  TWindowPlacement Placement() const override;
  void SetPlacement(const TWindowPlacement& placement) override;
  std::vector<TRect> MonitorWorkAreas() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowOwnerStatus(int row);
  void CreateActions();
  void CreateMenus();
  QMenu* BuildMenu(TMenuId menuId);
  void FillMenu(QMenu* menu, const std::vector<TMenuItem>& items);
  QWidget* CreateGroupBar();
  QWidget* CreateResultsPage();
  QWidget* CreateTotalsPanel();
  QWidget* CreateKeyGroupsPage();
  QWidget* CreateHelpPage();
  void Trigger(TActionId id);
  void ApplySortMarker();

  std::array<QAction*, ActionCount> FActions{};
  std::array<TSmallImage, ActionCount> FMenuImages{};
  QActionGroup* FShowGroup = nullptr;
  QMenu* FChordMenu = nullptr;
  QMenu* FGroupMenu = nullptr;
  QMenu* FResultsMenu = nullptr;
  std::vector<QCheckBox*> FChordBoxes;
  std::vector<QCheckBox*> FGroupBoxes;
  QWidget* FChordBox = nullptr;
  QWidget* FGroupBox = nullptr;
  QPushButton* FTestButton = nullptr;
  QTabWidget* FPages = nullptr;
  QLabel* FNotice = nullptr;
  std::array<QWidget*, 3> FTotalFields{};
  std::array<QLabel*, 3> FTotalValues{};
  QStackedWidget* FResultsStack = nullptr;
  QLabel* FUnavailable = nullptr;
  QTableView* FResults = nullptr;
  TResultsModel* FResultsModel = nullptr;
  QTableWidget* FGroups = nullptr;
  QPlainTextEdit* FHelp = nullptr;
  QLabel* FStatusProduct = nullptr;
  QLabel* FStatusVersion = nullptr;
  QLabel* FStatusOwner = nullptr;
  QLabel* FStatusChanges = nullptr;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  QPointer<TIdentifyDialog> FIdentify;
  std::unique_ptr<TFormMain> FController;
};

}  // namespace qv::ui::qt
