#include "ui/qt/AboutDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/qt/QtText.h"

namespace qv::ui::qt {

namespace {

QColor QtColor(TRgb color) { return QColor(color.R, color.G, color.B); }

// The band across the top: a vertical gradient with the header text on it.
class THeaderBand final : public QWidget {
 public:
  THeaderBand(const TAboutDialog& about, QWidget* parent) : QWidget(parent), FAbout(about) {
    QFont header = font();
    header.setFamilies({"Verdana", "DejaVu Sans"});
    header.setBold(true);
    header.setPointSizeF(font().pointSizeF() * 4 / 3);
    setFont(header);
    setFixedHeight(QFontMetrics(header).height() + Scaled(this, 14));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QtColor(FAbout.HeaderStart));
    gradient.setColorAt(1, QtColor(FAbout.HeaderEnd));
    painter.fillRect(rect(), gradient);
    painter.setPen(QtColor(FAbout.HeaderTextColor));
    painter.drawText(rect().adjusted(Scaled(this, 12), 0, -Scaled(this, 12), 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStr(FAbout.HeaderText));
  }

 private:
  const TAboutDialog& FAbout;
};

QFrame* Line(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QWidget* Filled(QWidget* widget, QPalette::ColorRole role) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, widget->palette().color(role));
  widget->setPalette(palette);
  return widget;
}

}  // namespace

TQtAboutDialog::TQtAboutDialog(const TAboutDialog& about, const QIcon& icon, QWidget* parent)
    : QDialog(parent), FAbout(about), FToggle(new QToolButton(this)), FExpanded(new QWidget(this)) {
  // A dialog frame with only its close box, like a task dialog's.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStr(about.Title));
  setModal(true);
  const int pad = Scaled(this, 12);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The dialog keeps the size of what it shows, growing and shrinking with the toggle.
  root->setSizeConstraint(QLayout::SetFixedSize);
  root->addWidget(new THeaderBand(about, this));

  // The main part on the page colour: picture, instruction, content.
  QWidget* body = Filled(new QWidget(this), QPalette::Base);
  auto* bodyLayout = new QHBoxLayout(body);
  bodyLayout->setContentsMargins(pad, pad, pad * 2, pad);
  bodyLayout->setSpacing(pad);
  auto* picture = new QLabel(body);
  const int pictureSize = Scaled(this, 48);
  picture->setPixmap(icon.pixmap(pictureSize, pictureSize));
  picture->setAlignment(Qt::AlignTop);
  bodyLayout->addWidget(picture, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Scaled(this, 4));
  auto* instruction = new QLabel(QStr(about.Instruction), body);
  QFont instructionFont = instruction->font();
  instructionFont.setBold(true);
  instructionFont.setPointSizeF(instructionFont.pointSizeF() * 4 / 3);
  instruction->setFont(instructionFont);
  QPalette instructionPalette = instruction->palette();
  instructionPalette.setColor(QPalette::WindowText, QtColor(about.InstructionColor));
  instruction->setPalette(instructionPalette);
  texts->addWidget(instruction);
  texts->addSpacing(Scaled(this, 6));
  for (const std::string& line : about.Content) {
    auto* label = new QLabel(line.empty() ? QString() : RichLine(line), body);
    label->setTextFormat(Qt::RichText);
    texts->addWidget(label);
  }
  bodyLayout->addLayout(texts, 1);
  root->addWidget(body);
  root->addWidget(Line(this));

  // The button bar: the toggle on the left, Close on the right.
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(pad, pad / 2, pad, pad / 2);
  FToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FToggle->setAutoRaise(true);
  connect(FToggle, &QToolButton::clicked, this, [this] { SetExpanded(!Expanded()); });
  buttons->addWidget(FToggle);
  buttons->addStretch(1);
  auto* close = new QPushButton(QStr(about.CloseText), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(close);
  root->addLayout(buttons);
  root->addWidget(Line(this));

  // The footer: the program page link, then the lines the toggle reveals.
  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(pad, pad / 2, pad, pad / 2 + 2);
  footer->setSpacing(Scaled(this, 6));
  auto* link =
      new QLabel(QStringLiteral("<a href=\"page\">%1</a>").arg(QStr(about.HelpLinkText).toHtmlEscaped()), this);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(link, &QLabel::linkActivated, this, [] {
    bool handled = false;
    GetMasterDataModule().jsDlgAboutHelpLinkClick(handled);
  });
  footer->addWidget(link);
  auto* expandedLayout = new QVBoxLayout(FExpanded);
  expandedLayout->setContentsMargins(0, 0, 0, 0);
  for (const std::string& line : about.ExpandedLines) {
    auto* label = new QLabel(RichLine(line), FExpanded);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    expandedLayout->addWidget(label);
  }
  footer->addWidget(FExpanded);
  root->addLayout(footer);

  close->setFocus();
  SetExpanded(false);
}

bool TQtAboutDialog::Expanded() const { return FExpanded->isVisibleTo(this); }

void TQtAboutDialog::SetExpanded(bool expanded) {
  FExpanded->setVisible(expanded);
  FToggle->setText(QStr(expanded ? FAbout.CollapseText : FAbout.ExpandText));
  FToggle->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

}  // namespace qv::ui::qt
