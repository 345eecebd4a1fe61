#include "pages/page_worker.h"

#include <algorithm>
#include <system_error>

namespace pages {

namespace {
// The run a worker thread belongs to; kNone on every other thread.
thread_local std::uint64_t currentRun = 0;
}  // namespace

void PageWorker::Finish() {
    std::uint64_t run = currentRun;
    if (run != kNone) running_.compare_exchange_strong(run, kNone);
}

bool PageWorker::TryStart(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    std::uint64_t none = kNone;
    const std::uint64_t run = ++runs_;
    if (!running_.compare_exchange_strong(none, run)) return false;
    // A finished loop may still be on its way out through a synchronous send
    // to this (the GUI) thread: only threads that have ended are joined here.
    JoinExitedLocked();
    auto exited = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([this, exited, run, body = std::move(body)] {
            currentRun = run;
            body();
            Finish();
            exited->store(true);
        });
        workers_.push_back({std::move(thread), std::move(exited)});
    } catch (const std::system_error&) {
        running_.store(kNone);
        return false;
    }
    return true;
}

bool PageWorker::Idle() const {
    std::lock_guard lock(mutex_);
    return std::all_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.exited->load(); });
}

void PageWorker::JoinExitedLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->exited->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void PageWorker::Join() {
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) w.thread.join();
}

}  // namespace pages
