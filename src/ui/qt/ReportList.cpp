#include "ui/qt/ReportList.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QSet>
#include <QStyledItemDelegate>

#include "ui/qt/QtText.h"

namespace qv::ui::qt {

namespace {

// Rows are selected whole, so no single cell draws a focus frame of its own.
class TRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
  }
};

}  // namespace

void SetUpReportList(QTableView* view, QAbstractItemView::SelectionMode selection) {
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(selection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTabKeyNavigation(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setShowGrid(false);
  view->setItemDelegate(new TRowDelegate(view));
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + Scaled(view, 5));
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view->horizontalHeader()->setStretchLastSection(false);
  view->horizontalHeader()->setHighlightSections(false);
}

void SetColumnWidths(QTableView* view, std::span<const TListColumn> columns) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].Width > 0) view->setColumnWidth(static_cast<int>(column), Scaled(view, columns[column].Width));
  }
}

void WidenColumnsToContents(QTableView* view, std::initializer_list<int> except) {
  // Measuring a text lays it out, which is slow next to everything else a run
  // of two thousand rows costs the list; a column repeats few texts, and each
  // is measured once.
  const QAbstractItemModel* model = view->model();
  const QFontMetrics metrics = view->fontMetrics();
  // What the item delegate leaves beside the text on either side.
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  for (int column = 0; column < model->columnCount(); ++column) {
    if (std::find(except.begin(), except.end(), column) != except.end()) continue;
    QSet<QString> measured;
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString text = model->index(row, column).data().toString();
      if (measured.contains(text)) continue;
      measured.insert(text);
      widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    if (view->columnWidth(column) < widest + margins) view->setColumnWidth(column, widest + margins);
  }
}

}  // namespace qv::ui::qt
