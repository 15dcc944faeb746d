// The Qt window's wiring: key presses reach the controller's commands, and
// what the controller decides reaches the controls. The behaviour itself is
// tested with the controller.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>

#include "common/TempFolder.h"
#include "fakes/FakeInput.h"
#include "model/ProbeSession.h"
#include "model/ResultsText.h"
#include "persist/clsConfig.h"
#include "ui/qt/QtMainView.h"
#include "ui/qt/ResultsModel.h"

namespace qv::testing {
namespace {

using ui::qt::TQtMainView;

// One application for the whole run, on Qt's display-less platform, with the
// settings in a private home and a pretend probe that holds two combinations.
class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FHome = std::make_unique<TTempFolder>();
    setenv("HOME", PathText(FHome->Path()).c_str(), 1);
    setenv("XDG_CONFIG_HOME", PathText(FHome->Path() / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", PathText(FHome->Path() / ".local/share").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUORVEL_NULL_PROBE", "Ctrl+Alt+T|Win+F12", 1);
    unsetenv("DISPLAY");
    static int argc = 1;
    static char name[] = "qt_ui_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
    FSettings = std::make_unique<TProgramSettings>([] { return TAppConfig::Create<TQVConfig>(true); });
    FProbe = std::make_unique<TProbeSession>();
  }
  void TearDown() override {
    FProbe.reset();
    FSettings.reset();
    FApp.reset();
    FHome.reset();
  }

 private:
  std::unique_ptr<TTempFolder> FHome;
  std::unique_ptr<QApplication> FApp;
  std::unique_ptr<TProgramSettings> FSettings;
  std::unique_ptr<TProbeSession> FProbe;
};

const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class QtMainViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FView = std::make_unique<TQtMainView>();
    FView->show();
    FView->activateWindow();
    QApplication::setActiveWindow(FView.get());
    QApplication::processEvents();
    ASSERT_TRUE(FView->windowHandle());
  }

  // A key pressed on the focused control as the windowing system delivers it:
  // through Qt's shortcut handling first, then to the control.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    QApplication::processEvents();
  }

  void ClickHeader(int column) {
    QHeaderView* header = FView->ResultsView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(header->viewport(), &event);
    }
    QApplication::processEvents();
  }

  // The rows as the results list shows them.
  std::vector<std::vector<std::string>> ShownRows() const {
    const ui::qt::TResultsModel* model = FView->ResultsModel();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.emplace_back();
      for (int column = 0; column < model->columnCount(); ++column) {
        rows.back().push_back(model->index(row, column).data().toString().toStdString());
      }
    }
    return rows;
  }

  std::vector<std::vector<std::string>> ControllerRows() const {
    std::vector<std::vector<std::string>> rows;
    for (const ui::TResultRow& row : FView->Controller().ResultRows()) rows.emplace_back(row.begin(), row.end());
    return rows;
  }

  void Choose(std::initializer_list<TModChord> chordList, std::initializer_list<TKeyGroup> groupList) {
    TModChords chords;
    for (const TModChord chord : chordList) chords.Include(chord);
    TKeyGroups groups;
    for (const TKeyGroup group : groupList) groups.Include(group);
    FView->Controller().SetModChords(chords);
    FView->Controller().SetKeyGroups(groups);
  }

  void ChooseTwoChordsAndTwoGroups() { Choose({mcAltCtrl, mcWin}, {kgAlpha, kgFunc}); }

  std::unique_ptr<TQtMainView> FView;
};

TEST_F(QtMainViewTest, F9RunsTheTestAndEveryRowReachesTheList) {
  ChooseTwoChordsAndTwoGroups();
  ASSERT_EQ(FView->ResultsModel()->rowCount(), 0);

  Press(Qt::Key_F9);

  // Two chords with 26 letters and 24 function keys.
  ASSERT_EQ(FView->ResultsModel()->rowCount(), 100);
  EXPECT_EQ(ShownRows(), ControllerRows());
  int held = 0;
  for (const auto& row : ShownRows()) held += row[clActive] == "Yes" ? 1 : 0;
  EXPECT_EQ(held, 2);
}

// The column widths are made for the Windows list's narrower font: the
// longest texts (the widest chord, "Navigation and control") must still fit.
TEST_F(QtMainViewTest, NoCellOfTheResultsIsCutShort) {
  Choose({mcAltCtrlShiftWin}, {kgNav, kgMedia});
  Press(Qt::Key_F9);

  const QTableView* view = FView->ResultsView();
  ASSERT_GT(view->model()->rowCount(), 0);
  // What the item delegate leaves beside the text on either side.
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    for (int column = 0; column < view->model()->columnCount(); ++column) {
      const QString text = view->model()->index(row, column).data().toString();
      EXPECT_GE(view->columnWidth(column), view->fontMetrics().horizontalAdvance(text) + margins)
          << "row " << row << ", column " << column << ": " << text.toStdString();
    }
  }
}

TEST_F(QtMainViewTest, F5MovesBetweenTheShowCommandsAndRefillsTheList) {
  ChooseTwoChordsAndTwoGroups();
  Press(Qt::Key_F9);
  ASSERT_EQ(FView->ActionOf(ui::aHotkeyListShowOnlyActive)->shortcut(), QKeySequence(Qt::Key_F5));

  Press(Qt::Key_F5);
  EXPECT_EQ(FView->Controller().ShowActiveFilter(), afShowOnlyActive);
  EXPECT_TRUE(FView->ActionOf(ui::aHotkeyListShowOnlyActive)->isChecked());
  EXPECT_FALSE(FView->ActionOf(ui::aHotkeyListShowAll)->isChecked());
  EXPECT_TRUE(FView->ActionOf(ui::aHotkeyListShowOnlyActive)->shortcut().isEmpty());
  EXPECT_EQ(FView->ActionOf(ui::aHotkeyListShowOnlyInactive)->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(FView->ResultsModel()->rowCount(), 2);

  Press(Qt::Key_F5);
  EXPECT_EQ(FView->Controller().ShowActiveFilter(), afShowOnlyInactive);
  EXPECT_EQ(FView->ResultsModel()->rowCount(), 98);
  Press(Qt::Key_F5);
  EXPECT_EQ(FView->Controller().ShowActiveFilter(), afShowAll);
  EXPECT_EQ(FView->ResultsModel()->rowCount(), 100);
}

TEST_F(QtMainViewTest, SelectAllAndCopyReachTheCommandsWhileTheHelpTextHasTheFocus) {
  ChooseTwoChordsAndTwoGroups();
  Press(Qt::Key_F9);
  auto* pages = FView->findChild<QTabWidget*>();
  ASSERT_TRUE(pages);
  pages->setCurrentIndex(2);
  auto* help = FView->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(help);
  help->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), help);
  QGuiApplication::clipboard()->clear();

  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_C, Qt::ControlModifier);

  std::vector<std::string> lines;
  for (const auto& row : ControllerRows()) lines.push_back(JoinResultCells(row));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), ResultLinesToText(lines));
  EXPECT_EQ(FView->Controller().ResultRows().size(), 100u);
}

TEST_F(QtMainViewTest, HeaderClicksSortThroughTheControllerAndShowItsMarker) {
  ChooseTwoChordsAndTwoGroups();
  Press(Qt::Key_F9);
  QHeaderView* header = FView->ResultsView()->horizontalHeader();
  EXPECT_EQ(header->sortIndicatorSection(), -1);

  ClickHeader(3);
  EXPECT_EQ(header->sortIndicatorSection(), 3);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(ShownRows(), ControllerRows());
  // Text order, as the controller sorts: "112" (F1) before "65" (A).
  EXPECT_EQ(ShownRows().front()[clKeyCode], "112");

  ClickHeader(3);
  EXPECT_EQ(header->sortIndicatorSection(), 3);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(ShownRows().front()[clKeyCode], "90");

  // A new fill shows the key list's order and no marker.
  Press(Qt::Key_F9);
  EXPECT_EQ(header->sortIndicatorSection(), -1);
  EXPECT_EQ(ShownRows().front()[clKey], "A");
}

TEST_F(QtMainViewTest, CtrlGShowsAndHidesTheGridLinesOfBothLists) {
  const QList<QTableView*> lists = FView->findChildren<QTableView*>();
  ASSERT_EQ(lists.size(), 2) << "the results and the key groups";
  auto expectGrid = [&](bool shown) {
    for (const QTableView* list : lists) {
      EXPECT_EQ(list->showGrid(), shown) << "the list of " << list->model()->columnCount() << " columns";
    }
  };
  const bool initially = FView->Controller().ShowGridlines();
  expectGrid(initially);
  Press(Qt::Key_G, Qt::ControlModifier);
  expectGrid(!initially);
  Press(Qt::Key_G, Qt::ControlModifier);
  expectGrid(initially);
}

TEST_F(QtMainViewTest, ResultCommandsAreEnabledOnlyWithRows) {
  EXPECT_FALSE(FView->ActionOf(ui::aHotkeyListCopy)->isEnabled());
  ChooseTwoChordsAndTwoGroups();
  FView->ActionOf(ui::aTestHotkeys)->trigger();
  EXPECT_TRUE(FView->ActionOf(ui::aHotkeyListCopy)->isEnabled());
  EXPECT_TRUE(FView->ActionOf(ui::aHotkeyListSave)->isEnabled());
  EXPECT_EQ(FView->ActionOf(ui::aHotkeyListCopy)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
}

// The window's fixed words are the layout's: page captions, the totals'
// labels, the group bar's captions and check-group titles, and both lists' columns.
TEST_F(QtMainViewTest, ShowsTheFixedCaptionsOfTheLayout) {
  auto text = [](const QString& qtext) { return qtext.toStdString(); };
  const QTabWidget* pages = FView->findChild<QTabWidget*>();
  ASSERT_TRUE(pages);
  std::vector<std::string> tabs;
  for (int i = 0; i < pages->count(); ++i) tabs.push_back(text(pages->tabText(i)));
  EXPECT_EQ(tabs, (std::vector<std::string>{"Keyboard hotkeys", "Key groups", "Help"}));

  std::set<std::string> labels;
  for (const QLabel* label : FView->findChildren<QLabel*>()) labels.insert(text(label->text()));
  for (const char* expected : {"Total keys tested:", "Active keys:", "Inactive keys:", "1. Select modifier keys",
                               "2. Select normal key groups", "3. Check which hotkeys are active"}) {
    EXPECT_EQ(labels.count(expected), 1u) << expected;
  }
  std::vector<std::string> titles;
  for (const QGroupBox* box : FView->findChildren<QGroupBox*>()) titles.push_back(text(box->title()));
  EXPECT_EQ(titles, (std::vector<std::string>{"modifiers", "key groups"}));

  std::set<std::vector<std::string>> headers;
  for (const QTableView* list : FView->findChildren<QTableView*>()) {
    std::vector<std::string> captions;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
      captions.push_back(text(list->model()->headerData(column, Qt::Horizontal).toString()));
    }
    headers.insert(captions);
  }
  EXPECT_EQ(headers,
            (std::set<std::vector<std::string>>{{"Modifiers", "Key", "Active?", "Key code", "Key group", "Mod. count"},
                                                {"Group", "Count", "Keys in this group"}}));
}

// The likely owner of a row reaches its tooltip and, for the current row, the status bar.
TEST_F(QtMainViewTest, ARowsOwnerReachesItsTooltipAndTheStatusBar) {
  ChooseTwoChordsAndTwoGroups();
  Press(Qt::Key_F9);
  const ui::qt::TResultsModel* model = FView->ResultsModel();
  for (int row : {0, 45, 99}) {
    const std::string expected = FView->Controller().OwnerText(row);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(model->data(model->index(row, 1), Qt::ToolTipRole).toString().toStdString(), expected);
  }
  FView->ResultsView()->setCurrentIndex(model->index(45, 0));
  bool shown = false;
  for (QLabel* label : FView->statusBar()->findChildren<QLabel*>()) {
    shown = shown || label->text().toStdString() == FView->Controller().OwnerText(45);
  }
  EXPECT_TRUE(shown) << FView->Controller().OwnerText(45);
}

TEST_F(QtMainViewTest, TheIdentifyDialogShowsEachPressUntilItIsClosed) {
  // Held as the pretend probe holds them, and a press of Ctrl+Alt+T seen received.
  fakes::TFakeProbe probe({platform::THotkey{platform::MOD_ALT_FLAG | platform::MOD_CONTROL_FLAG, 'T'}});
  TProbeSession session(probe.Probes());
  FView->Controller().SetProbeSession(&session);
  ChooseTwoChordsAndTwoGroups();
  Press(Qt::Key_F9);
  FView->ActionOf(ui::aHotkeyListIdentify)->trigger();
  ui::qt::TIdentifyDialog* dialog = FView->IdentifyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(probe.LiveObservers, 1);

  probe.Presses.push_back(
      {{platform::MOD_ALT_FLAG | platform::MOD_CONTROL_FLAG, 'T'}, true, {4711, "", "/usr/bin/xbindkeys", platform::nbReceived, ""}});
  QTableWidget* rows = dialog->Rows();
  for (int i = 0; i < 100 && rows->rowCount() == 0; ++i) QTest::qWait(10);
  ASSERT_EQ(rows->rowCount(), 1) << "the dialog's timer took the press";
  EXPECT_EQ(rows->item(0, 0)->text().toStdString(), "Alt+Ctrl+T");
  EXPECT_EQ(rows->item(0, 1)->text().toStdString(), "xbindkeys");
  EXPECT_EQ(rows->item(0, 4)->text().toStdString(), "seen receiving it");
  const int current = FView->ResultsView()->currentIndex().row();
  ASSERT_GE(current, 0);
  const std::string exact = "Alt+Ctrl+T: held by xbindkeys (pid 4711, /usr/bin/xbindkeys); seen receiving it";
  EXPECT_EQ(FView->Controller().OwnerText(current), exact);
  bool shown = false;
  for (QLabel* label : FView->statusBar()->findChildren<QLabel*>()) shown = shown || label->text().toStdString() == exact;
  EXPECT_TRUE(shown) << "the status bar names the exact owner";

  dialog->close();
  QApplication::processEvents();
  EXPECT_FALSE(FView->Controller().Identifying());
  EXPECT_EQ(probe.LiveObservers, 0) << "closing the dialog ends the watch";
  FView->Controller().SetProbeSession(nullptr);
}

}  // namespace
}  // namespace qv::testing
