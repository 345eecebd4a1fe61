// The dispatcher on a Qt event loop: work sent from other threads is drained
// by the GUI thread's event loop, in every loop that runs there (also the
// nested loop of a modal message box). Enqueued work, which nobody waits for,
// is gathered and drained every few milliseconds while it keeps coming: a
// capture loop running flat out wakes the GUI thread a few hundred times a
// second, not once per capture.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatcher.h"

class QObject;
class QTimer;

namespace platform::qt {

class QtDispatcher : public Dispatcher {
public:
    QtDispatcher();  // on the GUI thread
    ~QtDispatcher() override;

    static constexpr int kGatherMs = 4;

protected:
    void WakeGuiThread() override;
    void WakeGuiThreadForEnqueued() override;

private:
    void DrainGathered();  // GUI thread, when the gathering timer fires
    // Runs fn on the GUI thread soon, unless the dispatcher is going away.
    void PostToGuiThread(std::function<void()> fn);

    std::unique_ptr<QObject> receiver_;  // lives on the GUI thread; its queued calls run Drain
    QTimer* gatherTimer_ = nullptr;      // a child of receiver_
    std::mutex wakeMutex_;               // keeps receiver_ alive while a wake is being posted
    bool alive_ = true;
    std::atomic<bool> wakePending_{false};    // one queued wake drains everything queued until it runs
    std::atomic<bool> gathering_{false};      // the gathering timer runs or is being started
};

}  // namespace platform::qt
