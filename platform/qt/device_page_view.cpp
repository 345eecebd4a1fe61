#include "platform/qt/device_page_view.h"

#include <QPainter>

#include "platform/qt/image_box.h"
#include "platform/qt/overlay_painter.h"

namespace platform::qt {

DevicePageView::DevicePageView(Window& page, QWidget* parent)
    : DialogView(page, parent), imageBox_(new ImageBox(page, this)), throttle_([this] { RepaintPending(); }) {
    // Above the group boxes, beneath the controls (the hidden PBA fields lie under it).
    imageBox_->lower();
    for (QObject* child : children())
        if (child->inherits("QGroupBox")) static_cast<QWidget*>(child)->lower();
}

void DevicePageView::paintEvent(QPaintEvent*) {
    // The background comes from the style; the image box paints the image and
    // its part of the drawings, this paints the drawings around it.
    QPainter painter(this);
    PaintOverlay(painter, Model().Overlay());
}

void DevicePageView::RepaintPending() {
    if (!dirty_.isEmpty()) update(dirty_);
    dirty_ = QRegion();
    emit Repainted();
}

void DevicePageView::OnInvalidated(bool erase) {
    // The page paints the image and its drawings: that is all an invalidate can change.
    dirty_ += imageBox_->geometry();
    dirty_ += drawings_;
    if (erase) drawings_ = QRegion();
    throttle_.Request();
}

// Repaints now unless a repaint happened within the last screen refresh; then
// the coalesced one follows at the next.
void DevicePageView::OnUpdateRequested() { throttle_.Request(); }

void DevicePageView::OnShapeDrawn(const Shape& shape) {
    const QRect bounds = ShapeBounds(shape);
    drawings_ += bounds;
    dirty_ += bounds;
    throttle_.Request();
}

void DevicePageView::OnImageDrawn(int, int) {
    dirty_ += imageBox_->geometry();
    throttle_.Request();
}

}  // namespace platform::qt
