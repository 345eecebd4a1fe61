#include "platform/qt/device_page_view.h"

#include <QPainter>

#include "platform/qt/image_box.h"
#include "platform/qt/overlay_painter.h"

namespace platform::qt {

DevicePageView::DevicePageView(Window& page, QWidget* parent)
    : DialogView(page, parent), imageBox_(new ImageBox(page, this)), throttle_([this] { update(); }) {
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

void DevicePageView::OnInvalidated(bool) { throttle_.Request(); }

// Repaints at once unless one happened within the throttle's interval; then
// the repaint follows when the interval has passed.
void DevicePageView::OnUpdateRequested() { throttle_.Request(); }

void DevicePageView::OnShapeDrawn(const Shape&) { throttle_.Request(); }

void DevicePageView::OnImageDrawn(int, int) { throttle_.Request(); }

}  // namespace platform::qt
