#include "ui/qt/ResultsModel.h"

#include "ui/ViewTexts.h"
#include "ui/qt/QtText.h"

namespace qv::ui::qt {

void TResultsModel::SetRows(const std::vector<TResultRow>& rows) {
  beginResetModel();
  FRows = &rows;
  endResetModel();
}

void TResultsModel::Clear() {
  beginResetModel();
  FRows = nullptr;
  endResetModel();
}

int TResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !FRows ? 0 : static_cast<int>(FRows->size());
}

int TResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ResultColumnCount; }

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
  if (!FRows || !index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::ToolTipRole && FToolTip) {
    const std::string tip = FToolTip(index.row());
    return tip.empty() ? QVariant() : QVariant(QStr(tip));
  }
  if (role != Qt::DisplayRole) return {};
  return QStr((*FRows)[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())]);
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ResultColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return QString::fromUtf8(ResultListColumns[static_cast<std::size_t>(section)].Caption);
}

}  // namespace qv::ui::qt
