#include "platform/qt/qt_dispatcher.h"

#include <QMetaObject>
#include <QObject>

namespace platform::qt {

QtDispatcher::QtDispatcher() : receiver_(std::make_unique<QObject>()) {}

QtDispatcher::~QtDispatcher() {
    // Stop senders first, so no thread wakes a receiver that is going away.
    Shutdown();
    std::lock_guard lock(wakeMutex_);
    alive_ = false;
}

void QtDispatcher::WakeGuiThread() {
    if (wakePending_.exchange(true)) return;
    std::lock_guard lock(wakeMutex_);
    if (!alive_) return;
    QMetaObject::invokeMethod(
        receiver_.get(),
        [this] {
            // Cleared before draining: work queued while draining wakes again.
            wakePending_.store(false);
            Drain();
        },
        Qt::QueuedConnection);
}

}  // namespace platform::qt
