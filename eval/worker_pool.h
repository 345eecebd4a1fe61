// Several libfprint workers, each driven from a thread of its own: libfprint
// matches one image at a time per process, so processes side by side are
// what makes its measurement use every core. A stop request ends them all at
// once.
//
// libfprint models a device's heat: kept busy for about three minutes it
// gets hot and refuses to work until it has cooled down for many more. A
// worker whose device got hot is replaced by a fresh process (a cold device)
// and the job it refused is done again there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "eval/libfprint_worker.h"

namespace halvard::eval {

class WorkerPool {
public:
    WorkerPool(std::filesystem::path program, int count, std::stop_token stop);
    ~WorkerPool();  // lets every worker end, then waits for them
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Waits for the workers' greetings side by side. The workers that are
    // not ready are dropped; false (Failure()) when none is ready.
    bool Start();
    int Size() const { return static_cast<int>(workers_.size()); }
    int EnrollStages() const { return stages_; }
    int Renewals() const { return renewals_; }  // workers replaced for heat

    // fn(job, worker) for every job in [0, jobs): each worker takes the next
    // job as it gets free. Once a worker fails (Failure()) or a stop is
    // requested, no further job is begun; false then. fn must give the same
    // answer when it is called again for a job.
    bool ForEach(size_t jobs, const std::function<void(size_t job, LibfprintWorker& worker)>& fn);

    // The first failure of a worker (empty when none failed).
    std::string Failure() const;

private:
    // A fresh process in the slot; false when it is not ready.
    bool Renew(size_t slot);
    void StopAll();

    std::filesystem::path program_;
    std::stop_token stop_;
    int stages_ = 0;
    int renewals_ = 0;
    std::mutex mutex_;  // the slots, against the stop request's thread
    std::vector<std::unique_ptr<LibfprintWorker>> workers_;
    std::string failure_;  // a renewal that failed
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace halvard::eval
