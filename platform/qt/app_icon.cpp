/*
 * Builds Qt images of the application icon from the resource's ARGB pixels, one image per size,
 * and gathers every desktop size into one QIcon.
 */
#include "platform/qt/app_icon.h"

#include "resources/app_icon.h"

namespace platform::qt {

QImage AppIconImage(int size) {
    const std::vector<std::uint32_t> argb = res::AppIconArgb(size);
    if (argb.empty()) return {};
    // Premultiplied already, so turning it into a pixmap converts nothing.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Pixels are stored row by row: pixel (2, 1) of a 16-pixel icon is element 1 * 16 + 2 =
        // 18.
        for (int x = 0; x < size; ++x) line[x] = qPremultiply(argb[std::size_t(y) * std::size_t(size) + std::size_t(x)]);
    }
    return image;
}

QPixmap AppIconPixmap(int size) { return QPixmap::fromImage(AppIconImage(size)); }

QIcon AppIcon() {
    QIcon icon;
    for (int size : res::kDesktopIconSizes) icon.addPixmap(AppIconPixmap(size));
    return icon;
}

}  // namespace platform::qt
