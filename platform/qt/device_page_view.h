// A device page: its controls, the image box at (12, 12) and the page's
// direct drawings. Every repaint the page asks for (invalidations, drawings
// and UpdateWindow alike) goes through one throttle, so that a capture loop
// running flat out does not flood the GUI.
#pragma once

#include "platform/qt/dialog_view.h"
#include "platform/qt/repaint_throttle.h"

namespace platform::qt {

class ImageBox;

class DevicePageView : public DialogView {
    Q_OBJECT
public:
    explicit DevicePageView(Window& page, QWidget* parent = nullptr);

    ImageBox* ImageBoxWidget() const { return imageBox_; }
    const RepaintThrottle& Throttle() const { return throttle_; }

    void OnInvalidated(bool erase) override;
    void OnUpdateRequested() override;
    void OnShapeDrawn(const Shape& shape) override;
    void OnImageDrawn(int x, int y) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageBox* imageBox_;
    RepaintThrottle throttle_;
};

}  // namespace platform::qt
