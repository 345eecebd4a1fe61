// libfprint's matcher in a worker process (the program halvard-eval-libfprint):
// the calls of LibfprintMatcher, each a request over a socket to a process
// that holds libfprint's virtual image device. Several workers measure side
// by side, libfprint never shares a process with the caller's own event
// loops, and a stop ends a worker at once, whatever libfprint is doing.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "eval/libfprint_results.h"
#include "eval/worker_messages.h"

namespace halvard::eval {

inline constexpr char kLibfprintWorkerProgram[] = "halvard-eval-libfprint";

// The worker program beside the running program, or in ../lib/halvard/ from
// it (the installed layout); empty when neither exists.
std::filesystem::path FindLibfprintWorker();
std::filesystem::path FindLibfprintWorker(const std::filesystem::path& programFolder);

class LibfprintWorker {
public:
    // Starts the program (its greeting is awaited by Start).
    explicit LibfprintWorker(const std::filesystem::path& program);
    ~LibfprintWorker();  // ends the process and waits for it
    LibfprintWorker(const LibfprintWorker&) = delete;
    LibfprintWorker& operator=(const LibfprintWorker&) = delete;

    // Waits (bounded) for the worker's greeting: whether its device opened.
    // Failure() says why when it is not Ready() after this.
    bool Start();
    // Started, its device open, and nothing failed since.
    bool Ready() const { return ready_ && !stopped_; }
    const std::string& Failure() const { return failure_; }
    int EnrollStages() const { return stages_; }
    // The heat of the worker's device after the last call (libfprint_results.h).
    DeviceHeat Heat() const { return heat_; }

    LibfprintEnrollment Enroll(std::span<const fprint::GreyImage> images);
    LibfprintDecision Identify(std::span<const PrintBytes> gallery, const fprint::GreyImage& probe);

    // From any thread until Close: ends the process at once. A call waiting
    // for it returns a failure, and so does every later call.
    void Stop();
    // Lets the worker end (it closes libfprint's device first); the
    // destructor waits for it. Closing several before destroying them lets
    // them end side by side.
    void Close();

private:
    // The reply to a request, or nullopt (and the worker given up) when
    // there is none in time.
    std::optional<MessageBody> Exchange(const MessageBody& request);
    void GiveUp(std::string reason);

    pid_t pid_ = -1;
    int socket_ = -1;
    bool ready_ = false;
    std::atomic<bool> stopped_{false};
    int stages_ = 0;
    DeviceHeat heat_ = DeviceHeat::Cold;
    std::string failure_;
};

}  // namespace halvard::eval
