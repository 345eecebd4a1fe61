// The dispatcher on a Qt event loop: work sent from other threads is drained
// by the GUI thread's event loop, in every loop that runs there (also the
// nested loop of a modal message box).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/dispatcher.h"

class QObject;

namespace platform::qt {

class QtDispatcher : public Dispatcher {
public:
    QtDispatcher();  // on the GUI thread
    ~QtDispatcher() override;

protected:
    void WakeGuiThread() override;

private:
    std::unique_ptr<QObject> receiver_;  // lives on the GUI thread; its queued calls run Drain
    std::mutex wakeMutex_;               // keeps receiver_ alive while a wake is being posted
    bool alive_ = true;
    std::atomic<bool> wakePending_{false};  // one queued wake drains everything queued until it runs
};

}  // namespace platform::qt
