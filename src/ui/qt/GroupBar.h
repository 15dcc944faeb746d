#pragma once
// The bar of titled groups down the left side of the main window: an
// Office-like gradient behind groups that each have a caption band and a body.

#include <QFrame>
#include <QWidget>

class QVBoxLayout;

namespace qv::ui::qt {

class TGroupBar final : public QWidget {
  Q_OBJECT
 public:
  explicit TGroupBar(QWidget* parent = nullptr);
  // The group takes its place below the groups added before it.
  void AddGroup(QWidget* group);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* FLayout;
};

class TGroupBarGroup final : public QFrame {
  Q_OBJECT
 public:
  TGroupBarGroup(const QString& caption, QWidget* parent = nullptr);
  // Where the group's controls go.
  QWidget* Body() const { return FBody; }
  // A larger caption font, points added to the window's.
  void SetCaptionPointsAdded(int points);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* FCaption;
  QWidget* FBody;
};

}  // namespace qv::ui::qt
