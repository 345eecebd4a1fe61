// Coalesces repaint requests: at most one repaint per interval, however often
// a capture loop running flat out asks. The last request is never lost: it is
// carried out when the interval has passed.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace platform::qt {

class RepaintThrottle {
public:
    static constexpr std::chrono::milliseconds kInterval{40};  // 25 repaints a second

    explicit RepaintThrottle(std::function<void()> repaint);
    void Request();
    int Repaints() const { return repaints_; }

private:
    void Fire();

    std::function<void()> repaint_;
    QTimer timer_;
    QElapsedTimer sinceLast_;
    int repaints_ = 0;
};

}  // namespace platform::qt
