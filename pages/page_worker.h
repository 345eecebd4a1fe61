// A page's worker thread slot: at most one loop runs on it at a time, and the
// page can always stop waiting for it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace pages {

class PageWorker {
public:
    PageWorker() = default;
    ~PageWorker() { Join(); }
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Starts body on a new thread unless one is still running; returns whether it started.
    bool TryStart(std::function<void()> body);
    bool Running() const { return running_.load(); }
    // Waits for the thread to end (call on the GUI thread after the dispatcher
    // was shut down, or when the body cannot block on the GUI thread).
    void Join();

private:
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace pages
