#include "ui/qt/IdentifyDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/ViewTexts.h"
#include "ui/qt/QtText.h"
#include "ui/qt/ReportList.h"

namespace qv::ui::qt {

TIdentifyDialog::TIdentifyDialog(const TIdentifyDialogRequest& request, TEvents events, QWidget* parent)
    : QDialog(parent), FEvents(std::move(events)) {
  setWindowTitle(QStr(request.Title));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);

  auto* explanation = new QLabel(QStr(request.Explanation), this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  FRows = new QTableWidget(0, IdentifyColumnCount, this);
  SetUpReportList(FRows, QAbstractItemView::SingleSelection);
  QStringList captions;
  for (const TListColumn& column : IdentifyListColumns) captions << QString::fromUtf8(column.Caption);
  FRows->setHorizontalHeaderLabels(captions);
  FRows->horizontalHeader()->setStretchLastSection(true);
  SetColumnWidths(FRows, IdentifyListColumns);
  layout->addWidget(FRows, 1);

  // Neither the box nor the button takes the keyboard focus: the presses are
  // meant for the list, and a space must not tick the box.
  FKeep = new QCheckBox(QString::fromUtf8(KeepFromActingCaption), this);
  FKeep->setChecked(request.KeepFromActing);
  FKeep->setFocusPolicy(Qt::ClickFocus);
  FKeep->setVisible(request.OffersKeepFromActing);
  connect(FKeep, &QCheckBox::toggled, this, [this](bool on) {
    if (FEvents.KeepFromActingChanged) FEvents.KeepFromActingChanged(on);
  });
  layout->addWidget(FKeep);

  FStatus = new QLabel(this);
  FStatus->setWordWrap(true);
  layout->addWidget(FStatus);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QString::fromUtf8(IdentifyCloseCaption), QDialogButtonBox::RejectRole);
  // Return is a key to identify like any other, not a press of this button.
  close->setAutoDefault(false);
  close->setDefault(false);
  close->setFocusPolicy(Qt::ClickFocus);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  resize(Scaled(this, IdentifyClientWidth), Scaled(this, IdentifyClientHeight));
  FRows->setFocus();

  FTimer = new QTimer(this);
  FTimer->setInterval(IdentifyTickMilliseconds);
  connect(FTimer, &QTimer::timeout, this, [this] {
    if (FEvents.Tick) FEvents.Tick();
  });
  FTimer->start();
}

void TIdentifyDialog::PutRowFirst(const TIdentifyRow& row, int replaces) {
  if (replaces >= 0 && replaces < FRows->rowCount()) FRows->removeRow(replaces);
  const int index = 0;
  FRows->insertRow(index);
  for (int column = 0; column < IdentifyColumnCount; ++column) {
    auto* item = new QTableWidgetItem(QStr(row[static_cast<std::size_t>(column)]));
    // A long path or answer is cut off in its column; the tooltip has it whole.
    item->setToolTip(item->text());
    FRows->setItem(index, column, item);
  }
  FRows->selectRow(index);
  FRows->scrollToItem(FRows->item(index, 0));
  WidenColumnsToContents(FRows, {IdentifyPathColumn});
}

void TIdentifyDialog::SetStatus(const QString& text) {
  FStatus->setText(text);
  FStatus->setVisible(!text.isEmpty());
}

void TIdentifyDialog::CloseQuietly() {
  FQuiet = true;
  close();
}

void TIdentifyDialog::Finish() {
  FTimer->stop();
  if (!FQuiet && FEvents.Closed) FEvents.Closed();
  FQuiet = true;
}

void TIdentifyDialog::closeEvent(QCloseEvent* event) {
  Finish();
  QDialog::closeEvent(event);
}

void TIdentifyDialog::done(int result) {
  Finish();
  QDialog::done(result);
}

}  // namespace qv::ui::qt
