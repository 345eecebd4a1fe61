// The application icon as Qt images, rendered from the icon resource at each size.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace platform::qt {

QPixmap AppIconPixmap(int size);
QIcon AppIcon();  // every size a desktop asks for, from 16 to 256 pixels

}  // namespace platform::qt
