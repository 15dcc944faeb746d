#include "ui/qt/Images.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

namespace qv::ui::qt {

namespace {

// Every size of a picture that the resources hold; the style's stand-in when
// they hold none.
QIcon FromResources(const QString& pattern, std::initializer_list<int> sizes, QStyle::StandardPixmap standIn) {
  QIcon icon;
  for (int size : sizes) {
    const QString path = pattern.arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon.isNull() ? QApplication::style()->standardIcon(standIn) : icon;
}

}  // namespace

QIcon AppIcon() {
  static const QIcon icon = [] {
    QIcon result = FromResources(QStringLiteral(":/icons/hicolor/%1x%1/apps/quorvel.png"),
                                 {16, 22, 24, 32, 48, 64, 128, 256}, QStyle::SP_ComputerIcon);
    if (QFile::exists(QStringLiteral(":/icons/hicolor/scalable/apps/quorvel.svg"))) {
      result.addFile(QStringLiteral(":/icons/hicolor/scalable/apps/quorvel.svg"));
    }
    return result;
  }();
  return icon;
}

QIcon SmallImage(TSmallImage image) {
  switch (image) {
    case siCopy:
      return FromResources(QStringLiteral(":/images/png/copy-%1.png"), {16, 24, 32}, QStyle::SP_FileDialogDetailedView);
    case siSave:
      return FromResources(QStringLiteral(":/images/png/save-%1.png"), {16, 24, 32}, QStyle::SP_DialogSaveButton);
    case siTest: return FromResources(QStringLiteral(":/images/png/test-%1.png"), {16, 24, 32}, QStyle::SP_MediaPlay);
    case siNone: break;
  }
  return {};
}

QIcon TestButtonImage() {
  return FromResources(QStringLiteral(":/images/png/test-%1.png"), {32, 48, 64}, QStyle::SP_MediaPlay);
}

}  // namespace qv::ui::qt
