#include "ui/qt/QtText.h"

#include <QKeyEvent>
#include <QStringList>
#include <QWidget>
#include <cmath>

#include "model/QVdecl.h"
#include "ui/dmMaster.h"

namespace qv::ui::qt {

namespace {

constexpr std::uint32_t VkF24 = 0x87;

}  // namespace

QKeySequence KeySequenceOf(TActionShortCut shortCut) {
  if (shortCut.IsEmpty()) return {};
  int key = 0;
  const std::uint32_t code = shortCut.KeyCode;
  if (code >= VK_F1_CODE && code <= VkF24) {
    key = Qt::Key_F1 + static_cast<int>(code - VK_F1_CODE);
  } else if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
    // Digits and letters share their codes with Qt's keys.
    key = static_cast<int>(code);
  } else {
    return {};
  }
  int modifiers = 0;
  if (shortCut.Modifiers & MOD_CONTROL_FLAG) modifiers |= Qt::CTRL;
  if (shortCut.Modifiers & MOD_SHIFT_FLAG) modifiers |= Qt::SHIFT;
  if (shortCut.Modifiers & MOD_ALT_FLAG) modifiers |= Qt::ALT;
  return QKeySequence(key | modifiers);
}

std::optional<TActionShortCut> ShortCutOf(const QKeyEvent& event) {
  const int key = event.key();
  TActionShortCut shortCut;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    shortCut.KeyCode = VK_F1_CODE + static_cast<std::uint32_t>(key - Qt::Key_F1);
  } else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    shortCut.KeyCode = static_cast<std::uint32_t>(key);
  } else {
    return std::nullopt;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ControlModifier) shortCut.Modifiers |= MOD_CONTROL_FLAG;
  if (modifiers & Qt::ShiftModifier) shortCut.Modifiers |= MOD_SHIFT_FLAG;
  if (modifiers & Qt::AltModifier) shortCut.Modifiers |= MOD_ALT_FLAG;
  return shortCut;
}

QString FileDialogFilter(const TFileDialogRequest& request) {
  QStringList filters;
  for (const auto& [description, patterns] : request.Filters) {
    // The description may repeat its patterns in Windows' own form: Qt reads
    // the patterns from the parentheses, so they are written its way.
    QString name = QStr(description);
    const qsizetype open = name.lastIndexOf('(');
    if (open > 0 && name.endsWith(')')) name = name.left(open).trimmed();
    QStringList globs;
    for (const QString& glob : QStr(patterns).split(';', Qt::SkipEmptyParts)) {
      globs << (glob.trimmed() == "*.*" ? QStringLiteral("*") : glob.trimmed());
    }
    filters << QStringLiteral("%1 (%2)").arg(name, globs.join(' '));
  }
  return filters.join(QStringLiteral(";;"));
}

QString RichLine(const std::string& line) {
  QString html;
  for (const TTextSpan& span : BoldSpans(line)) {
    const QString text = QStr(span.Text).toHtmlEscaped();
    html += span.Bold ? QStringLiteral("<b>%1</b>").arg(text) : text;
  }
  return html;
}

int Scaled(const QWidget* widget, int px96) {
  // Qt's own scaling (QT_SCALE_FACTOR, screen factors) is already in the
  // device pixel ratio; a larger font resolution still needs it here.
  const double dpi = widget ? widget->logicalDpiX() : 96.0;
  return static_cast<int>(std::lround(px96 * std::max(1.0, dpi / 96.0)));
}

}  // namespace qv::ui::qt
