/*
 * Computes the screen's frame interval and carries out the throttle. Request either repaints at
 * once or arms a single-shot precise timer for the rest of the interval. Fire, reached from both,
 * restarts the clock and calls the repaint callback.
 */
#include "platform/qt/repaint_throttle.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace platform::qt {

std::chrono::milliseconds ScreenFrameInterval() {
    double hertz = 60.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->refreshRate() > 1.0)
        hertz = screen->refreshRate();
    // 144 Hz gives 7 ms; 20 Hz would give 50 ms, which is clamped to 40.
    const auto ms = static_cast<long>(std::lround(1000.0 / hertz));
    return std::chrono::milliseconds(std::clamp(ms, 4L, 40L));
}

RepaintThrottle::RepaintThrottle(std::function<void()> repaint, std::chrono::milliseconds interval)
    : repaint_(std::move(repaint)), interval_(interval) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
}

void RepaintThrottle::Request() {
    if (timer_.isActive()) return;  // a repaint is already due
    const auto interval = qint64(interval_.count());
    // An invalid clock means nothing has been repainted yet, so the first request runs at once;
    // with a 16 ms interval and 10 ms since the last repaint, the timer waits 6 ms.
    if (!sinceLast_.isValid() || sinceLast_.elapsed() >= interval) Fire();
    else timer_.start(int(interval - sinceLast_.elapsed()));
}

void RepaintThrottle::Fire() {
    // The clock restarts before the callback runs, so a request made during the repaint is
    // measured from this repaint.
    sinceLast_.restart();
    ++repaints_;
    repaint_();
}

}  // namespace platform::qt
