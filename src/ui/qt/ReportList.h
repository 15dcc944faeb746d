#pragma once
// The lists of the Qt windows in report mode, as the Windows ones are drawn.

#include <QAbstractItemView>
#include <QTableView>
#include <initializer_list>
#include <span>

#include "ui/ViewTexts.h"

namespace qv::ui::qt {

// A list view in report mode: whole rows, no editing, no cell-to-cell tabbing.
void SetUpReportList(QTableView* view, QAbstractItemView::SelectionMode selection);
// The columns' widths; a column without one keeps the style's default width.
void SetColumnWidths(QTableView* view, std::span<const TListColumn> columns);
// Widens every column (but those excepted, whose texts may be long and show
// whole in their tooltips) that is narrower than the texts of its rows, so
// that none is cut short; a column never narrows.
void WidenColumnsToContents(QTableView* view, std::initializer_list<int> except = {});

}  // namespace qv::ui::qt
