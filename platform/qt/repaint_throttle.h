// Coalesces repaint requests: at most one repaint per interval (by default one
// frame of the screen), however often a capture loop running flat out asks.
// The last request is never lost: it is carried out when the interval has
// passed.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace platform::qt {

// One refresh of the primary screen (16 ms at 60 Hz), clamped to 4..40 ms.
std::chrono::milliseconds ScreenFrameInterval();

class RepaintThrottle {
public:
    explicit RepaintThrottle(std::function<void()> repaint, std::chrono::milliseconds interval = ScreenFrameInterval());
    void Request();
    int Repaints() const { return repaints_; }
    std::chrono::milliseconds Interval() const { return interval_; }

private:
    void Fire();

    std::function<void()> repaint_;
    std::chrono::milliseconds interval_;
    QTimer timer_;
    QElapsedTimer sinceLast_;
    int repaints_ = 0;
};

}  // namespace platform::qt
