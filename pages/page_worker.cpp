#include "pages/page_worker.h"

namespace pages {

bool PageWorker::TryStart(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    if (running_.exchange(true)) return false;
    // The previous loop has finished its body; collect its thread before reusing the slot.
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        running_.store(false);
    });
    return true;
}

void PageWorker::Join() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
}

}  // namespace pages
