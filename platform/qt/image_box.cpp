#include "platform/qt/image_box.h"

#include <QPainter>
#include <cstring>

#include "imaging/image_display.h"
#include "platform/qt/overlay_painter.h"
#include "platform/window.h"

namespace platform::qt {

QImage ToQImage(const imaging::DisplaySnapshot& snapshot) {
    const int width = snapshot.width;
    const int height = snapshot.height;
    if (width == 0 || height == 0 || snapshot.rows.size() < std::size_t(height) * snapshot.stride) return {};
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(height - 1 - row), snapshot.rows.data() + std::size_t(row) * snapshot.stride,
                    std::size_t(width));
    return image;
}

ImageBox::ImageBox(const Window& page, QWidget* parent) : QWidget(parent), page_(page) {
    setGeometry(imaging::kBoxX, imaging::kBoxY, imaging::kBoxWidth, imaging::kBoxHeight);
    setAccessibleName(QStringLiteral("Fingerprint image"));
    setObjectName(QStringLiteral("image_box"));
    // Clicks go to whatever the page has beneath the box.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (const auto snapshot = imaging::SnapshotImageDisplay()) {
        const QImage image = ToQImage(*snapshot);
        if (!image.isNull()) {
            const imaging::SourceWindow window = imaging::ChooseSourceWindow(snapshot->width, snapshot->height);
            // The window's bottom counts from the bitmap's bottom row; the image's rows run top down.
            const QRect source(window.left, snapshot->height - window.bottom - window.height, window.width,
                               window.height);
            painter.drawImage(rect(), image, source);
        }
    }
    // Drawings made before the image was last drawn lie under it.
    PaintOverlay(painter, page_.OverlayAboveImage(), -pos());
}

}  // namespace platform::qt
