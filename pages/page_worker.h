// A page's worker thread slot: at most one loop runs on it at a time, and the
// page can always stop waiting for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pages {

class PageWorker {
public:
    PageWorker() = default;
    ~PageWorker() { Join(); }
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Starts body on a new thread unless a loop is still running; returns
    // whether it started (false also when no thread could be created).
    bool TryStart(std::function<void()> body);
    // True from a start until the body calls Finish or returns.
    bool Running() const { return running_.load() != kNone; }
    // Called by a body just before its last step on the GUI thread (enabling
    // the buttons that start loops), so a press right after that step starts
    // the next loop instead of finding this one still marked as running.
    // Only the run of the calling thread ends: once a body has finished, the
    // next run may start while the old thread is still on its way out, and
    // that thread's end must not mark the new run as ended.
    void Finish();
    // True when every thread this slot started has ended.
    bool Idle() const;
    // Waits for every thread to end (call on the GUI thread after the
    // dispatcher was shut down, or when the bodies cannot block on the GUI thread).
    void Join();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> exited;
    };
    // Joins the threads that have already ended: joining them cannot block.
    void JoinExitedLocked();

    mutable std::mutex mutex_;
    std::vector<Worker> workers_;
    static constexpr std::uint64_t kNone = 0;
    std::atomic<std::uint64_t> running_{kNone};  // the run that holds the slot
    std::uint64_t runs_ = 0;                     // runs started (under mutex_)
};

}  // namespace pages
