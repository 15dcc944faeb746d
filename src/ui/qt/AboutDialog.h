#pragma once
// The About box drawn as a task dialog: a header band, the main instruction
// beside the program's picture, the content lines, a button bar with the
// "More information" toggle and Close, and a footer with the program page link
// and the lines the toggle reveals. What it says comes from the About data.

#include <QDialog>

#include "ui/dmMaster.h"

class QIcon;
class QLabel;
class QToolButton;
class QWidget;

namespace qv::ui::qt {

class TQtAboutDialog final : public QDialog {
  Q_OBJECT
 public:
  TQtAboutDialog(const TAboutDialog& about, const QIcon& icon, QWidget* parent);

  bool Expanded() const;
  // The "More information" / "Less information" toggle.
  void SetExpanded(bool expanded);

 private:
  const TAboutDialog& FAbout;
  QToolButton* FToggle;
  QWidget* FExpanded;
};

}  // namespace qv::ui::qt
