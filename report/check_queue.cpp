#include "report/check_queue.h"

#include <pthread.h>
#include <sched.h>

#include <new>

#include "quality/image_checks.h"

namespace report {

CheckQueue::CheckQueue(Deliver deliver) : deliver_(std::move(deliver)) {}

CheckQueue::~CheckQueue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
}

CheckQueue::Job* CheckQueue::OldestWaitingImage() {
    for (Job& job : jobs_)
        if (!job.pixels.empty()) return &job;
    return nullptr;
}

std::vector<std::uint8_t> CheckQueue::TakeBuffer() {
    if (spareBuffers_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spareBuffers_.back());
    spareBuffers_.pop_back();
    return buffer;
}

void CheckQueue::Push(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::optional<ImageToCheck> image,
                      std::uint64_t session) {
    std::unique_lock lock(mutex_);
    // Only a thread that cannot run at all lets captures pile up this far.
    done_.wait(lock, [this] { return jobs_.size() < kCapturesWaiting || stop_; });
    Job job{std::move(entry), std::move(thumbnail), {}, 0, 0, 0, 0, session};
    if (image) {
        if (imagesWaiting_ == kImagesWaiting) {
            // The checks fall behind the sensor: the oldest waiting image goes
            // on without them and lends its buffer to the newest.
            Job& oldest = *OldestWaitingImage();
            oldest.entry.checks = halvard::quality::SizeOf(oldest.width, oldest.height, oldest.dpi, oldest.minutiae);
            oldest.entry.checked = false;
            job.pixels = std::move(oldest.pixels);
            oldest.pixels.clear();
        } else {
            job.pixels = TakeBuffer();
            ++imagesWaiting_;
        }
        job.pixels.assign(image->pixels.begin(), image->pixels.end());
        job.width = image->width;
        job.height = image->height;
        job.dpi = image->dpi;
        job.minutiae = image->minutiae;
        job.entry.checks = halvard::quality::SizeOf(job.width, job.height, job.dpi, job.minutiae);
    }
    jobs_.push_back(std::move(job));
    ++queued_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    lock.unlock();
    work_.notify_one();
}

void CheckQueue::Run() {
    // Background work: the thread never takes the processor from the capture
    // loop when it wakes for an image, and yields to it when both want the
    // same processor.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    pthread_setname_np(pthread_self(), "image checks");
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (!job.pixels.empty()) --imagesWaiting_;
        lock.unlock();
        try {
            if (!job.pixels.empty())
                job.entry.checks = halvard::quality::CheckImage(job.pixels, job.width, job.height, job.dpi, job.minutiae);
        } catch (const std::bad_alloc&) {
            job.entry.checked = false;  // no memory for the checks: the capture goes on with its size
        }
        try {
            deliver_(std::move(job.entry), std::move(job.thumbnail), job.session);
        } catch (const std::bad_alloc&) {
            // No memory left to keep the capture: the record goes on without it.
        }
        lock.lock();
        if (!job.pixels.empty()) spareBuffers_.push_back(std::move(job.pixels));
        Finished(1);
    }
}

void CheckQueue::Finished(std::size_t jobs) {
    handedOn_ += jobs;
    done_.notify_all();
}

void CheckQueue::WaitUntilDone() {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = queued_;
    done_.wait(lock, [&] { return handedOn_ >= ticket || stop_; });
}

void CheckQueue::Clear() {
    std::lock_guard lock(mutex_);
    Finished(jobs_.size());
    jobs_.clear();
    imagesWaiting_ = 0;
    spareBuffers_.clear();  // the next session may bring other sizes
}

}  // namespace report
