#include "ui/qt/ReportList.h"

#include <QHeaderView>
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

}  // namespace qv::ui::qt
