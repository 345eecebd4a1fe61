/*
 * Runs libfprint worker processes, one thread per slot, that take jobs from a shared atomic
 * counter. Start greets all workers side by side and keeps only the ready ones. During ForEach, a
 * worker whose device got hot is swapped for a fresh process by Renew, under the same mutex that
 * StopAll takes when a stop is requested.
 */
#include "eval/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace halvard::eval {

WorkerPool::WorkerPool(std::filesystem::path program, int count, std::stop_token stop)
    : program_(std::move(program)), stop_(std::move(stop)) {
    for (int i = 0; i < std::max(count, 1); ++i) workers_.push_back(std::make_unique<LibfprintWorker>(program_));
    onStop_.emplace(stop_, [this] { StopAll(); });
}

WorkerPool::~WorkerPool() {
    // Destroying the callback first waits for any StopAll already running, so StopAll never
    // touches workers that are being closed.
    onStop_.reset();  // no Stop runs once the workers close
    for (const auto& worker : workers_) worker->Close();
    workers_.clear();
}

void WorkerPool::StopAll() {
    std::lock_guard lock(mutex_);
    for (const auto& worker : workers_) worker->Stop();
}

bool WorkerPool::Start() {
    {
        std::vector<std::jthread> starts;
        // The jthreads join at the end of this block, so every greeting is in before readiness is
        // checked.
        for (const auto& worker : workers_) starts.emplace_back([&worker] { worker->Start(); });
    }
    // A worker that is not ready says why; one ready worker is enough to measure.
    std::vector<std::unique_ptr<LibfprintWorker>> ready, dropped;
    for (auto& worker : workers_) (worker->Ready() ? ready : dropped).push_back(std::move(worker));
    if (ready.empty()) {
        std::lock_guard lock(mutex_);
        workers_ = std::move(dropped);
        return false;
    }
    stages_ = ready.front()->EnrollStages();
    {
        std::lock_guard lock(mutex_);
        workers_ = std::move(ready);
    }
    for (const auto& worker : dropped) worker->Close();
    return true;
}

bool WorkerPool::Renew(size_t slot) {
    auto fresh = std::make_unique<LibfprintWorker>(program_);
    LibfprintWorker* worker = fresh.get();
    {
        std::lock_guard lock(mutex_);
        if (stop_.stop_requested()) return false;
        // The stop check and the swap share one lock. A stop requested before the check prevents
        // the renewal, and one requested after the swap stops the fresh worker.
        std::swap(workers_[slot], fresh);
        ++renewals_;
    }
    fresh->Close();  // the warm one ends while the fresh one opens its device
    if (worker->Start() && worker->EnrollStages() == stages_) return true;
    std::lock_guard lock(mutex_);
    if (failure_.empty()) failure_ = "a fresh libfprint worker did not start: " + worker->Failure();
    return false;
}

bool WorkerPool::ForEach(size_t jobs, const std::function<void(size_t, LibfprintWorker&)>& fn) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    {
        std::vector<std::jthread> threads;
        for (size_t slot = 0; slot < workers_.size(); ++slot) {
            threads.emplace_back([&, slot] {
                // Only this thread replaces its slot's worker.
                const auto worker = [&]() -> LibfprintWorker& { return *workers_[slot]; };
                while (!failed && !stop_.stop_requested() && worker().Ready()) {
                    const size_t job = next++;
                    if (job >= jobs) return;
                    fn(job, worker());
                    // A Hot device after fn means the job was refused. It runs once more on the
                    // renewed worker; if that worker gets hot too, the job is not retried again.
                    if (worker().Ready() && worker().Heat() == DeviceHeat::Hot) {
                        // Refused for heat: the job again, on a cold device.
                        if (!Renew(slot)) break;
                        fn(job, worker());
                    }
                }
                // Any way of leaving the loop other than running out of jobs marks the run failed,
                // which stops the other threads after their current job.
                failed = true;
            });
        }
    }
    return !failed && !stop_.stop_requested();
}

std::string WorkerPool::Failure() const {
    if (stop_.stop_requested()) return "stopped";
    if (!failure_.empty()) return failure_;
    if (workers_.empty()) return "no libfprint worker";
    for (const auto& worker : workers_)
        if (!worker->Ready()) return worker->Failure();
    return {};
}

}  // namespace halvard::eval
