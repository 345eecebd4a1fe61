// Captures on their way into a session record: a thread of its own checks
// each captured image and hands the capture on, in the order they came, so a
// capture loop hands over an image and goes on capturing.
//
// At most kImagesWaiting images wait for their checks. Under a sensor faster
// than the checks, the oldest waiting image is handed on without them (its
// size and minutiae only, marked as not checked): the newest image is always
// checked, so the status bar follows the last image.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "report/session_record.h"
#include "report/thumbnail.h"

namespace report {

// A thread that queues this many captures ahead of the checks' thread (which
// only happens when that thread cannot run at all) waits for it.
inline constexpr std::size_t kCapturesWaiting = 1024;

class CheckQueue {
public:
    // Receives each capture once it is checked, on the queue's thread, with
    // the session it was queued for.
    using Deliver = std::function<void(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::uint64_t session)>;

    explicit CheckQueue(Deliver deliver);
    ~CheckQueue();  // what still waits is dropped
    CheckQueue(const CheckQueue&) = delete;
    CheckQueue& operator=(const CheckQueue&) = delete;

    // Queues a capture. With an image, the thread fills the entry's checks
    // from a copy of its pixels; without one (a failed capture) it is handed
    // on as it is, in its turn.
    void Push(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::optional<ImageToCheck> image, std::uint64_t session);
    // Returns once everything queued before the call has been handed on.
    void WaitUntilDone();
    // Drops what still waits and the buffers kept for images (a new session begins).
    void Clear();

private:
    struct Job {
        CaptureEntry entry;
        std::optional<Thumbnail> thumbnail;
        std::vector<std::uint8_t> pixels;  // empty: nothing to check
        int width = 0, height = 0, dpi = 0, minutiae = 0;
        std::uint64_t session = 0;
    };

    void Run();
    void Finished(std::size_t jobs);  // under the lock
    Job* OldestWaitingImage();         // under the lock
    std::vector<std::uint8_t> TakeBuffer();  // under the lock

    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> jobs_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_;
    std::size_t imagesWaiting_ = 0;
    std::uint64_t queued_ = 0, handedOn_ = 0;
    bool stop_ = false;
    std::thread thread_;  // started with the first capture
};

}  // namespace report
