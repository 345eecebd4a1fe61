/*
 * Lets the test thread stand in as the GUI thread: WakeGuiThread marks work as pending and
 * notifies, and PumpUntil alternates Drain with waits of at most 5 ms.
 */
#include "tests/support/headless_platform.h"

namespace testing_support {

void HeadlessDispatcher::WakeGuiThread() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    wake_.notify_all();
}

bool HeadlessDispatcher::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Drain();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)),
                              [&] { return pending_; })) {
            // Past the deadline, one last drain lets work queued just before it still satisfy
            // done().
            if (std::chrono::steady_clock::now() >= deadline) {
                lock.unlock();
                Drain();
                return done();
            }
            continue;
        }
        pending_ = false;
    }
}

}  // namespace testing_support
