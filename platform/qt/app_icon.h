// The application icon as Qt images, rendered from the icon resource at each size.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace platform::qt {

QImage AppIconImage(int size);  // null for a size the icon does not come in
QPixmap AppIconPixmap(int size);
QIcon AppIcon();  // every size a desktop asks for, from 16 to 256 pixels

}  // namespace platform::qt
