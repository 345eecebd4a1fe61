#include "platform/qt/repaint_throttle.h"

namespace platform::qt {

RepaintThrottle::RepaintThrottle(std::function<void()> repaint) : repaint_(std::move(repaint)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
}

void RepaintThrottle::Request() {
    if (timer_.isActive()) return;  // a repaint is already due
    const auto interval = qint64(kInterval.count());
    if (!sinceLast_.isValid() || sinceLast_.elapsed() >= interval) Fire();
    else timer_.start(int(interval - sinceLast_.elapsed()));
}

void RepaintThrottle::Fire() {
    sinceLast_.restart();
    ++repaints_;
    repaint_();
}

}  // namespace platform::qt
