#pragma once
// Small conversions between the controller's plain values and Qt's: text,
// shortcuts, the save dialog's filters, lines with bold spans, and sizes given
// in pixels at 96 dots per inch.

#include <QKeySequence>
#include <QString>
#include <optional>
#include <string>

#include "ui/Actions.h"
#include "ui/MainView.h"

class QKeyEvent;
class QWidget;

namespace qv::ui::qt {

inline QString QStr(const std::string& text) { return QString::fromStdString(text); }
inline std::string StdStr(const QString& text) { return text.toStdString(); }

// The Qt key sequence of a shortcut; empty for none.
QKeySequence KeySequenceOf(TActionShortCut shortCut);
// The shortcut a key press stands for, as the action table writes it; nothing
// for a key no shortcut can use.
std::optional<TActionShortCut> ShortCutOf(const QKeyEvent& event);

// "Tab-delimited text files (*.txt *.tab);;All files (*)" from the dialog's
// pairs of description and ";"-separated patterns.
QString FileDialogFilter(const TFileDialogRequest& request);

// A line with "<b>" spans as rich text; everything else is escaped.
QString RichLine(const std::string& line);

// A length given at 96 dots per inch, in the widget's pixels.
int Scaled(const QWidget* widget, int px96);

}  // namespace qv::ui::qt
