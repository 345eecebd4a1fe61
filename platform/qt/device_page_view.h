// A device page: its controls, the image box at (12, 12) and the page's
// direct drawings. Repaints asked for by the page (Invalidate, UpdateWindow,
// drawings, a new image) are coalesced to the screen's refresh rate, so a
// capture loop running flat out does not flood the GUI. Only what the page's
// drawing can change is repainted: the image box and where drawings lie or
// lay; the controls repaint themselves.
#pragma once

#include <QRegion>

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
    // Asks for the next coalesced repaint with nothing of the page to redraw:
    // what shows the page's news beside it (the main window's status bar)
    // follows the page's repaints (Repainted).
    void RequestRepaint() { throttle_.Request(); }

    void OnInvalidated(bool erase) override;
    void OnUpdateRequested() override;
    void OnShapeDrawn(const Shape& shape) override;
    void OnImageDrawn(int x, int y) override;

signals:
    // Each coalesced repaint of the page.
    void Repainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RepaintPending();

    ImageBox* imageBox_;
    RepaintThrottle throttle_;
    QRegion drawings_;  // where the page's drawings lie
    QRegion dirty_;     // what the next repaint covers
};

}  // namespace platform::qt
