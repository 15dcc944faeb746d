#pragma once
// The identification dialog in Qt: modeless, it lists each press with the
// program that received it. While it is open it asks the controller for new
// presses on a timer; closing it tells the controller, which ends the watch.

#include <QDialog>
#include <functional>

#include "ui/MainView.h"

class QCheckBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace qv::ui::qt {

class TIdentifyDialog final : public QDialog {
  Q_OBJECT
 public:
  struct TEvents {
    std::function<void()> Tick;
    std::function<void(bool)> KeepFromActingChanged;
    std::function<void()> Closed;
  };
  TIdentifyDialog(const TIdentifyDialogRequest& request, TEvents events, QWidget* parent);

  void PutRowFirst(const TIdentifyRow& row, int replaces);
  void SetStatus(const QString& text);
  // Closes the dialog without telling the controller.
  void CloseQuietly();

  QTableWidget* Rows() const { return FRows; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  // Stops the ticks and tells the controller once, however the dialog closes.
  void Finish();

  TEvents FEvents;
  QTableWidget* FRows = nullptr;
  QCheckBox* FKeep = nullptr;
  QLabel* FStatus = nullptr;
  QTimer* FTimer = nullptr;
  bool FQuiet = false;
};

}  // namespace qv::ui::qt
