#pragma once
// The program's pictures: the application icon, the small menu images and the
// test button's image, from the resources built into the program.

#include <QIcon>

#include "ui/Actions.h"

namespace qv::ui::qt {

QIcon AppIcon();
// A picture of the small image list; a null icon for siNone.
QIcon SmallImage(TSmallImage image);
// The test button's large picture.
QIcon TestButtonImage();

}  // namespace qv::ui::qt
