#include "ui/qt/GroupBar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/qt/QtText.h"

namespace qv::ui::qt {

namespace {

// The caption band: a light vertical gradient under bold text.
class TGroupCaption final : public QLabel {
 public:
  TGroupCaption(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setContentsMargins(Scaled(this, 8), Scaled(this, 4), Scaled(this, 8), Scaled(this, 4));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QColor highlight = palette().color(QPalette::Highlight);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromHsv(highlight.hue(), 25, 252));
    gradient.setColorAt(1, QColor::fromHsv(highlight.hue(), 60, 232));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor::fromHsv(highlight.hue(), 80, 200));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    painter.end();
    QLabel::paintEvent(event);
  }
};

}  // namespace

TGroupBar::TGroupBar(QWidget* parent) : QWidget(parent), FLayout(new QVBoxLayout(this)) {
  const int border = Scaled(this, 8);
  FLayout->setContentsMargins(border, border, border, border);
  FLayout->setSpacing(border);
  FLayout->addStretch(1);
}

void TGroupBar::AddGroup(QWidget* group) { FLayout->insertWidget(FLayout->count() - 1, group); }

void TGroupBar::paintEvent(QPaintEvent*) {
  // From the button face to its shadow, left to right.
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Button);
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, face);
  gradient.setColorAt(1, face.darker(118));
  painter.fillRect(rect(), gradient);
}

TGroupBarGroup::TGroupBarGroup(const QString& caption, QWidget* parent)
    : QFrame(parent), FCaption(new TGroupCaption(caption, this)), FBody(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(FCaption);
  layout->addWidget(FBody, 1);
}

void TGroupBarGroup::SetCaptionPointsAdded(int points) {
  QFont font = FCaption->font();
  font.setPointSizeF(this->font().pointSizeF() + points);
  FCaption->setFont(font);
}

void TGroupBarGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qv::ui::qt
