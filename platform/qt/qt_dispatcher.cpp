#include "platform/qt/qt_dispatcher.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace platform::qt {

QtDispatcher::QtDispatcher() : receiver_(std::make_unique<QObject>()), gatherTimer_(new QTimer(receiver_.get())) {
    gatherTimer_->setSingleShot(true);
    gatherTimer_->setInterval(kGatherMs);
    QObject::connect(gatherTimer_, &QTimer::timeout, receiver_.get(), [this] { DrainGathered(); });
}

QtDispatcher::~QtDispatcher() {
    // Stop senders first, so no thread wakes a receiver that is going away.
    Shutdown();
    std::lock_guard lock(wakeMutex_);
    alive_ = false;
}

void QtDispatcher::PostToGuiThread(std::function<void()> fn) {
    std::lock_guard lock(wakeMutex_);
    if (!alive_) return;
    QMetaObject::invokeMethod(receiver_.get(), std::move(fn), Qt::QueuedConnection);
}

void QtDispatcher::WakeGuiThread() {
    if (wakePending_.exchange(true)) return;
    PostToGuiThread([this] {
        // Cleared before draining: work queued while draining wakes again.
        wakePending_.store(false);
        Drain();
    });
}

void QtDispatcher::WakeGuiThreadForEnqueued() {
    // While the timer runs, what comes meanwhile waits for it.
    if (gathering_.exchange(true)) return;
    PostToGuiThread([this] { gatherTimer_->start(); });
}

void QtDispatcher::DrainGathered() {
    Drain();
    if (HasQueued()) {
        gatherTimer_->start();
        return;
    }
    gathering_.store(false);
    // Work queued just before the flag dropped found it still raised: it is
    // this timer's to drain.
    if (HasQueued() && !gathering_.exchange(true)) gatherTimer_->start();
}

}  // namespace platform::qt
