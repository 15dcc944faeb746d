#pragma once
// The results list's rows as Qt's item views read them. The controller owns
// the rows; the model only points at them, and one reset redraws the list once.

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

#include "ui/MainView.h"

namespace qv::ui::qt {

class TResultsModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The rows stay the caller's and must live until the next call.
  void SetRows(const std::vector<TResultRow>& rows);
  // No rows, and no pointer to anyone's.
  void Clear();
  // The tooltip of a row, asked for when it is shown.
  void SetToolTips(std::function<std::string(int row)> toolTip) { FToolTip = std::move(toolTip); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<TResultRow>* FRows = nullptr;
  std::function<std::string(int row)> FToolTip;
};

}  // namespace qv::ui::qt
