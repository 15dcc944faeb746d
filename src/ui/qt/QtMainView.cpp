#include "ui/qt/QtMainView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QScrollBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "ui/ViewTexts.h"
#include "ui/dmMaster.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/GroupBar.h"
#include "ui/qt/IdentifyDialog.h"
#include "ui/qt/Images.h"
#include "ui/qt/QtText.h"
#include "ui/qt/ReportList.h"
#include "ui/qt/ResultsModel.h"

namespace qv::ui::qt {

namespace {

// The lists and the totals are drawn a little larger than the window's text;
// a desktop's text is already larger than the Windows window's default 8 points,
// so one point more gives its 10 points there.
constexpr int ListPointsAdded = 1;
constexpr int ChordRowsPerColumn = 8;

void AddPoints(QWidget* widget, int points) {
  QFont font = widget->font();
  font.setPointSizeF(font.pointSizeF() + points);
  widget->setFont(font);
}

}  // namespace

TQtMainView::TQtMainView(QWidget* parent) : QMainWindow(parent) {
  setWindowIcon(AppIcon());
  CreateActions();

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateGroupBar());
  auto* pagesHolder = new QWidget(central);
  auto* pagesLayout = new QVBoxLayout(pagesHolder);
  pagesLayout->setContentsMargins(Scaled(this, 5), Scaled(this, 5), Scaled(this, 5), Scaled(this, 1));
  FPages = new QTabWidget(pagesHolder);
  FPages->setDocumentMode(false);
  FPages->addTab(CreateResultsPage(), QStr(PageCaption(TPage::tabMain)));
  FPages->addTab(CreateKeyGroupsPage(), QStr(PageCaption(TPage::tabKeyGroups)));
  FPages->addTab(CreateHelpPage(), QStr(PageCaption(TPage::tabAbout)));
  pagesLayout->addWidget(FPages);
  layout->addWidget(pagesHolder, 1);
  setCentralWidget(central);

  FStatusProduct = new QLabel(this);
  FStatusProduct->setAlignment(Qt::AlignCenter);
  FStatusVersion = new QLabel(this);
  FStatusVersion->setAlignment(Qt::AlignCenter);
  FStatusVersion->setMinimumWidth(Scaled(this, VersionFieldWidth));
  // What changed since the previous run, or against a saved file.
  FStatusChanges = new QLabel(this);
  FStatusOwner = new QLabel(this);
  statusBar()->addWidget(FStatusProduct);
  statusBar()->addWidget(FStatusVersion);
  statusBar()->addWidget(FStatusChanges);
  statusBar()->addWidget(FStatusOwner, 1);
  FStatusChanges->hide();

  CreateMenus();
  // The default client area, with the menu bar on top; wider when this
  // desktop's text needs a wider group bar than the default one, so that the
  // results' columns still fit.
  int columns = 2 * FResults->frameWidth() + FResults->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < ResultColumnCount; ++column) columns += FResults->columnWidth(column);
  const QWidget* bar = centralWidget()->findChild<TGroupBar*>();
  const int pageFrame = std::max(0, FPages->sizeHint().width() - FPages->widget(0)->sizeHint().width());
  // The page's own margins inside the tab frame are the style's; a little room covers them.
  const int fit = std::max(bar->sizeHint().width(), bar->minimumWidth()) + pageFrame + columns + 2 * Scaled(this, 5) +
                  Scaled(this, 24);
  const int width = std::max(Scaled(this, DefaultClientWidth), fit);
  resize(width, Scaled(this, DefaultClientHeight) + menuBar()->sizeHint().height());

  // Shortcuts must reach the commands wherever the focus is in the window.
  qApp->installEventFilter(this);

  FController = std::make_unique<TFormMain>(*this);
  FController->FormCreate();
  // At log-off the session manager asks for the data; the process may be
  // ended after that without a close.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { FController->FormEndSession(); });
}

TQtMainView::~TQtMainView() {
  qApp->removeEventFilter(this);
  FController->FormDestroy();
  // The rows belong to the controller, which goes first.
  FResultsModel->Clear();
}

// ------------------------------------------------------------------ building

void TQtMainView::CreateActions() {
  const std::array<TAction, ActionCount> defaults = DefaultActions();
  FShowGroup = new QActionGroup(this);
  FShowGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  for (int id = 0; id < ActionCount; ++id) {
    auto* action = new QAction(this);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(defaults[id].AutoCheck || defaults[id].GroupIndex != 0);
    if (defaults[id].GroupIndex != 0) FShowGroup->addAction(action);
    // Hidden commands have no key and no menu item.
    if (!defaults[id].Hidden) addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { Trigger(TActionId(id)); });
    FActions[id] = action;
    FMenuImages[id] = siNone;
  }
}

void TQtMainView::CreateMenus() {
  for (const TMenuItem& sub : MenuItems(MainMenu)) FillMenu(menuBar()->addMenu(QStr(sub.Caption)), sub.Items);
  FChordMenu = BuildMenu(mnuModKeys);
  FGroupMenu = BuildMenu(mnuKeyGroups);
  FResultsMenu = BuildMenu(mnuHotkeys);
}

QMenu* TQtMainView::BuildMenu(TMenuId menuId) {
  auto* menu = new QMenu(this);
  FillMenu(menu, MenuItems(menuId));
  return menu;
}

void TQtMainView::FillMenu(QMenu* menu, const std::vector<TMenuItem>& items) {
  for (const TMenuItem& item : items) {
    switch (item.Kind) {
      case TMenuItem::Separator: menu->addSeparator(); break;
      case TMenuItem::SubMenu: FillMenu(menu->addMenu(QStr(item.Caption)), item.Items); break;
      case TMenuItem::Action:
        // A menu's own picture for a command is the command's picture here.
        if (item.ImageOverride != siNone) FMenuImages[item.ActionId] = item.ImageOverride;
        menu->addAction(FActions[item.ActionId]);
        break;
    }
  }
}

QWidget* TQtMainView::CreateGroupBar() {
  auto* bar = new TGroupBar(this);
  bar->setMinimumWidth(Scaled(this, GroupBarWidth));
  bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  const int inset = Scaled(this, 10);

  auto makeCheckGroup = [&](const QString& caption, const QString& title, QMenu** menu, QWidget** box) {
    auto* group = new TGroupBarGroup(caption, bar);
    auto* bodyLayout = new QVBoxLayout(group->Body());
    bodyLayout->setContentsMargins(inset, inset / 2, inset, inset);
    auto* checks = new QGroupBox(title, group->Body());
    bodyLayout->addWidget(checks);
    *box = checks;
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(group, &QWidget::customContextMenuRequested, this,
            [this, group, menu](const QPoint& pos) { (*menu)->popup(group->mapToGlobal(pos)); });
    bar->AddGroup(group);
  };
  makeCheckGroup(QStr(GroupBarCaptions[0]), QStr(CheckGroupTitles[0]), &FChordMenu, &FChordBox);
  makeCheckGroup(QStr(GroupBarCaptions[1]), QStr(CheckGroupTitles[1]), &FGroupMenu, &FGroupBox);

  auto* testGroup = new TGroupBarGroup(QStr(GroupBarCaptions[2]), bar);
  testGroup->SetCaptionPointsAdded(1);
  auto* testLayout = new QVBoxLayout(testGroup->Body());
  testLayout->setContentsMargins(inset, inset, inset, inset);
  FTestButton = new QPushButton(testGroup->Body());
  AddPoints(FTestButton, 2);
  FTestButton->setIcon(TestButtonImage());
  FTestButton->setIconSize(QSize(Scaled(this, 32), Scaled(this, 32)));
  FTestButton->setMinimumHeight(Scaled(this, 37) + Scaled(this, 8));
  connect(FTestButton, &QPushButton::clicked, this, [this] { Trigger(aTestHotkeys); });
  testLayout->addWidget(FTestButton);
  bar->AddGroup(testGroup);
  return bar;
}

QWidget* TQtMainView::CreateResultsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FNotice = new QLabel(page);
  FNotice->setWordWrap(true);
  FNotice->setFrameShape(QFrame::StyledPanel);
  FNotice->setAutoFillBackground(true);
  QPalette notice = FNotice->palette();
  notice.setColor(QPalette::Window, notice.color(QPalette::ToolTipBase));
  notice.setColor(QPalette::WindowText, notice.color(QPalette::ToolTipText));
  FNotice->setPalette(notice);
  FNotice->setContentsMargins(Scaled(this, 8), Scaled(this, 4), Scaled(this, 8), Scaled(this, 4));
  FNotice->hide();
  layout->addWidget(FNotice);
  layout->addWidget(CreateTotalsPanel());

  FResultsStack = new QStackedWidget(page);
  FResults = new QTableView(FResultsStack);
  AddPoints(FResults, ListPointsAdded);
  FResultsModel = new TResultsModel(FResults);
  FResults->setModel(FResultsModel);
  // The likely owner of a row: in its tooltip, and in the status bar for the current row.
  FResultsModel->SetToolTips([this](int row) { return FController->OwnerText(row); });
  connect(FResults->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { ShowOwnerStatus(current.isValid() ? current.row() : -1); });
  SetUpReportList(FResults, QAbstractItemView::ExtendedSelection);
  // The controller sorts; the header only reports clicks and shows its marker.
  FResults->setSortingEnabled(false);
  QHeaderView* header = FResults->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  ApplySortMarker();
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { FController->HeaderClicked(column); });
  SetColumnWidths(FResults, ResultListColumns);
  FResults->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FResults, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { FResultsMenu->popup(FResults->viewport()->mapToGlobal(pos)); });
  FResultsStack->addWidget(FResults);

  FUnavailable = new QLabel(FResultsStack);
  FUnavailable->setWordWrap(true);
  FUnavailable->setAlignment(Qt::AlignCenter);
  FUnavailable->setContentsMargins(Scaled(this, 24), Scaled(this, 24), Scaled(this, 24), Scaled(this, 24));
  FUnavailable->setFrameShape(QFrame::StyledPanel);
  AddPoints(FUnavailable, 1);
  FResultsStack->addWidget(FUnavailable);
  layout->addWidget(FResultsStack, 1);
  return page;
}

QWidget* TQtMainView::CreateTotalsPanel() {
  auto* panel = new QWidget(this);
  panel->setFixedHeight(Scaled(this, TotalsHeight));
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(Scaled(this, 16), 0, 0, 0);
  layout->setSpacing(Scaled(this, 22));
  for (std::size_t i = 0; i < TotalLabels.size(); ++i) {
    auto* field = new QWidget(panel);
    AddPoints(field, ListPointsAdded);
    field->setMinimumWidth(Scaled(this, TotalsFieldWidth));
    auto* fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(Scaled(this, 6));
    fieldLayout->addWidget(new QLabel(QStr(TotalLabels[i]), field));
    auto* value = new QLabel(field);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFrameShape(QFrame::StyledPanel);
    value->setFrameShadow(QFrame::Sunken);
    value->setMinimumWidth(Scaled(this, 44));
    value->setContentsMargins(Scaled(this, 4), 1, Scaled(this, 4), 1);
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fieldLayout->addWidget(value, 1);
    layout->addWidget(field, 0, Qt::AlignVCenter);
    FTotalFields[i] = field;
    FTotalValues[i] = value;
  }
  layout->addStretch(1);
  return panel;
}

QWidget* TQtMainView::CreateKeyGroupsPage() {
  FGroups = new QTableWidget(0, GroupColumnCount, this);
  AddPoints(FGroups, ListPointsAdded);
  SetUpReportList(FGroups, QAbstractItemView::SingleSelection);
  QStringList captions;
  for (const TListColumn& column : GroupListColumns) captions.append(QStr(column.Caption));
  FGroups->setHorizontalHeaderLabels(captions);
  FGroups->horizontalHeader()->setSectionsClickable(false);
  SetColumnWidths(FGroups, GroupListColumns);
  return FGroups;
}

QWidget* TQtMainView::CreateHelpPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  const int margin = Scaled(this, HelpMargin);
  layout->setContentsMargins(margin, margin, margin, margin);
  FHelp = new QPlainTextEdit(page);
  AddPoints(FHelp, ListPointsAdded);
  FHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(FHelp);
  return page;
}

// ------------------------------------------------------------ own operations

void TQtMainView::ShowWithStoredPlacement() {
  const std::optional<TWindowPlacement> placement = FController->StoredPlacement();
  if (placement) SetPlacement(*placement);
  if (placement && placement->Maximized) {
    showMaximized();
  } else {
    show();
  }
}

void TQtMainView::ShowNotice(const QString& text) {
  FNotice->setText(text);
  FNotice->setVisible(!text.isEmpty());
}

void TQtMainView::ShowUnavailable(const QString& text) {
  FUnavailable->setText(text);
  FResultsStack->setCurrentWidget(FUnavailable);
}

void TQtMainView::Trigger(TActionId id) {
  FController->Execute(id);
  // Qt has already turned a checkable item's mark; the controller's mark is the one that counts.
  if (FActions[id]->isCheckable()) FActions[id]->setChecked(FController->Action(id).Checked);
}

void TQtMainView::ApplySortMarker() {
  QHeaderView* header = FResults->horizontalHeader();
  if (header->sortIndicatorSection() == FSortColumn && header->sortIndicatorOrder() == FSortOrder) return;
  const QSignalBlocker blocker(header);
  header->setSortIndicator(FSortColumn, FSortOrder);
  header->viewport()->update();
}

void TQtMainView::closeEvent(QCloseEvent* event) {
  FController->FormCloseQuery();
  event->accept();
}

bool TQtMainView::eventFilter(QObject* watched, QEvent* event) {
  // A focused control (the help text, a list) would take keys such as Ctrl+C
  // or F5 for itself; an enabled command with that shortcut comes first.
  if (event->type() == QEvent::ShortcutOverride && FController) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      const std::optional<TActionShortCut> shortCut = ShortCutOf(*static_cast<QKeyEvent*>(event));
      const std::optional<TActionId> id = shortCut ? FController->ActionForShortCut(*shortCut) : std::nullopt;
      if (id && FController->Action(*id).Enabled) {
        event->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ IMainView

void TQtMainView::SetCaption(const std::string& caption) { setWindowTitle(QStr(caption)); }

void TQtMainView::SetStatusFields(const std::string& product, const std::string& version) {
  FStatusProduct->setText(QStr(product));
  FStatusVersion->setText(QStr(version));
}

void TQtMainView::SetModChordItems(const std::vector<std::string>& captions) {
  auto* layout = new QGridLayout(FChordBox);
  layout->setHorizontalSpacing(Scaled(this, 8));
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* box = new QCheckBox(QStr(captions[i]), FChordBox);
    // Column by column, as a check group fills its columns.
    layout->addWidget(box, static_cast<int>(i) % ChordRowsPerColumn, static_cast<int>(i) / ChordRowsPerColumn);
    FChordBoxes.push_back(box);
  }
}

void TQtMainView::SetKeyGroupItems(const std::vector<std::string>& captions) {
  auto* layout = new QVBoxLayout(FGroupBox);
  for (const std::string& caption : captions) {
    auto* box = new QCheckBox(QStr(caption), FGroupBox);
    layout->addWidget(box);
    FGroupBoxes.push_back(box);
  }
}

void TQtMainView::SetGroupRows(const std::vector<TGroupRow>& rows) {
  FGroups->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < GroupColumnCount; ++column) {
      auto* item = new QTableWidgetItem(QStr(rows[row][static_cast<std::size_t>(column)]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setToolTip(item->text());
      FGroups->setItem(static_cast<int>(row), column, item);
    }
  }
  // The key names run on; their tooltip has them whole.
  WidenColumnsToContents(FGroups, {gcKeys});
}

void TQtMainView::SetHelpText(const std::string& text) {
  QString plain = QStr(text);
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  FHelp->setPlainText(plain);
}

bool TQtMainView::ModChordTicked(TModChord chord) const { return FChordBoxes.at(chord)->isChecked(); }

void TQtMainView::SetModChordTicked(TModChord chord, bool ticked) { FChordBoxes.at(chord)->setChecked(ticked); }

bool TQtMainView::KeyGroupTicked(TKeyGroup group) const { return FGroupBoxes.at(group)->isChecked(); }

void TQtMainView::SetKeyGroupTicked(TKeyGroup group, bool ticked) { FGroupBoxes.at(group)->setChecked(ticked); }

void TQtMainView::SetResultRows(const std::vector<TResultRow>& rows) {
  FResultsModel->SetRows(rows);
  // The list would lay its rows out later and paint a second time; now it
  // paints once, with the scroll bars already fitting the new rows.
  FResults->doItemsLayout();
  // The widths are the Windows list's, whose font is narrower than most Linux desktops' fonts.
  WidenColumnsToContents(FResults);
  // As in the Windows list, the first row has the focus (not the selection),
  // so the status bar names its owner and the arrow keys start there.
  if (!rows.empty()) {
    FResults->selectionModel()->setCurrentIndex(FResultsModel->index(0, 0), QItemSelectionModel::NoUpdate);
  }
  const QModelIndex current = FResults->currentIndex();
  ShowOwnerStatus(current.isValid() ? current.row() : -1);
}

void TQtMainView::ShowOwnerStatus(int row) { FStatusOwner->setText(QStr(FController->OwnerText(row))); }

std::vector<int> TQtMainView::SelectedResultRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : FResults->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TQtMainView::SetSelectedResultRows(const std::vector<int>& rows) {
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  // Runs of neighbouring rows become one range each: selecting all is one range.
  QItemSelection selection;
  const int last = ResultColumnCount - 1;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    selection.select(FResultsModel->index(sorted[i], 0), FResultsModel->index(sorted[j], last));
    i = j + 1;
  }
  FResults->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TQtMainView::SetSortMarker(int column, TSortDirection direction) {
  FSortColumn = direction == TSortDirection::None ? -1 : column;
  FSortOrder = direction == TSortDirection::Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
  ApplySortMarker();
}

void TQtMainView::SetTotal(TTotalField field, const std::string& text) {
  FTotalValues[static_cast<std::size_t>(field)]->setText(QStr(text));
}

void TQtMainView::SetTotalBold(TTotalField field, bool bold) {
  QWidget* widget = FTotalFields[static_cast<std::size_t>(field)];
  QFont font = widget->font();
  font.setBold(bold);
  widget->setFont(font);
}

void TQtMainView::SetChangeStatus(const std::string& text) {
  FStatusChanges->setText(QStr(text));
  // An empty field would still draw its frame.
  FStatusChanges->setVisible(!text.empty());
}

void TQtMainView::SetGridlines(bool on) {
  FResults->setShowGrid(on);
  FGroups->setShowGrid(on);
}

void TQtMainView::ActionChanged(TActionId id, const TAction& action) {
  QAction* qaction = FActions[id];
  qaction->setText(QStr(action.Caption));
  qaction->setShortcut(KeySequenceOf(action.ShortCut));
  qaction->setChecked(action.Checked);
  qaction->setEnabled(action.Enabled);
  qaction->setIcon(SmallImage(action.ImageIndex != siNone ? action.ImageIndex : FMenuImages[id]));
  if (id == aTestHotkeys) {
    FTestButton->setText(QStr(action.Caption));
    FTestButton->setEnabled(action.Enabled);
  }
}

void TQtMainView::SetActivePage(TPage page) { FPages->setCurrentIndex(static_cast<int>(page)); }

void TQtMainView::FocusResults() {
  if (FResultsStack->currentWidget() == FResults) FResults->setFocus();
}

void TQtMainView::SetBusy(bool busy) {
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

std::optional<std::string> TQtMainView::RunSaveDialog(const TSaveDialogRequest& request) {
  const QString start = request.FileName.empty() ? QStr(request.InitialDir) : QStr(request.FileName);
  const QString chosen = QFileDialog::getSaveFileName(this, QStr(request.Title), start, FileDialogFilter(request));
  if (chosen.isEmpty()) return std::nullopt;
  return StdStr(chosen);
}

std::optional<std::string> TQtMainView::RunOpenDialog(const TFileDialogRequest& request) {
  const QString start = request.FileName.empty() ? QStr(request.InitialDir) : QStr(request.FileName);
  const QString chosen = QFileDialog::getOpenFileName(this, QStr(request.Title), start, FileDialogFilter(request));
  if (chosen.isEmpty()) return std::nullopt;
  return StdStr(chosen);
}

bool TQtMainView::ConfirmReplace(const std::string& fileName) {
  return QMessageBox::question(this, QStr(ReplacePromptTitle), QStr(ReplacePrompt(fileName)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TQtMainView::SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(QStr(text)); }

void TQtMainView::ShowAbout() {
  TQtAboutDialog dialog(GetMasterDataModule().jsDlgAbout(), AppIcon(), this);
  dialog.exec();
}

void TQtMainView::ShowError(const std::string& message) { QMessageBox::critical(this, windowTitle(), QStr(message)); }

void TQtMainView::ShowOwnerEvidence(const std::string& title, const std::string& text) {
  QMessageBox::information(this, QStr(title), QStr(text));
}

void TQtMainView::OwnersChanged() {
  const QModelIndex current = FResults->currentIndex();
  ShowOwnerStatus(current.isValid() ? current.row() : -1);
}

void TQtMainView::SetCurrentResultRow(int row) {
  const QModelIndex index = FResultsModel->index(row, 0);
  if (!index.isValid()) return;
  FResults->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FResults->scrollTo(index);
}

void TQtMainView::ShowIdentifyDialog(const TIdentifyDialogRequest& request) {
  if (!FIdentify) {
    TIdentifyDialog::TEvents events;
    events.Tick = [this] { FController->Identification().Tick(); };
    events.KeepFromActingChanged = [this](bool keep) { FController->Identification().KeepFromActingChanged(keep); };
    events.Closed = [this] { FController->Identification().Closed(); };
    FIdentify = new TIdentifyDialog(request, std::move(events), this);
  }
  FIdentify->show();
  FIdentify->raise();
  FIdentify->activateWindow();
}

void TQtMainView::PutIdentifyRowFirst(const TIdentifyRow& row, int replaces) {
  if (FIdentify) FIdentify->PutRowFirst(row, replaces);
}

void TQtMainView::SetIdentifyStatus(const std::string& text) {
  if (FIdentify) FIdentify->SetStatus(QStr(text));
}

void TQtMainView::CloseIdentifyDialog() {
  if (FIdentify) FIdentify->CloseQuietly();
}

void TQtMainView::Close() { close(); }

TWindowPlacement TQtMainView::Placement() const {
  const QRect bounds = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  return {{bounds.x(), bounds.y(), bounds.width(), bounds.height()}, isMaximized()};
}

void TQtMainView::SetPlacement(const TWindowPlacement& placement) {
  const TRect& r = placement.Bounds;
  setGeometry(r.Left, r.Top, r.Width, r.Height);
  if (placement.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

std::vector<TRect> TQtMainView::MonitorWorkAreas() const {
  std::vector<TRect> areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  auto add = [&areas](const QScreen* screen) {
    const QRect r = screen->availableGeometry();
    areas.push_back({r.x(), r.y(), r.width(), r.height()});
  };
  if (primary) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return areas;
}

}  // namespace qv::ui::qt
