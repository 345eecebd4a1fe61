#include "platform/dispatcher.h"

namespace platform {

struct Dispatcher::Task {
    std::function<void()> fn;
    bool started = false;  // taken off the queue by the GUI thread
    bool finished = false;
};

Dispatcher::Dispatcher() : guiThread_(std::this_thread::get_id()) {}

Dispatcher::~Dispatcher() { Shutdown(); }

bool Dispatcher::IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }

bool Dispatcher::Send(const std::function<void()>& fn) {
    if (IsGuiThread()) {
        if (IsShutDown()) return false;
        fn();
        return true;
    }
    auto task = std::make_shared<Task>();
    // The sender's frame outlives the task: it waits below until the task ran
    // or was cancelled, so the reference to fn stays valid.
    task->fn = [&fn] { fn(); };
    std::unique_lock lock(mutex_);
    if (shutDown_) return false;
    queue_.push_back(task);
    // Woken under the lock: Shutdown (run first by every subclass's
    // destructor) then cannot complete while a wake is under way.
    WakeGuiThread();
    // After a shutdown, a task the GUI thread already started still runs to its
    // end: wait for it, since it uses this frame.
    done_.wait(lock, [&] { return task->finished || (shutDown_ && !task->started); });
    return task->finished;
}

void Dispatcher::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    queue_.push_back(std::move(task));
    WakeGuiThread();
}

bool Dispatcher::Enqueue(std::function<void()> fn) {
    if (IsGuiThread()) {
        if (IsShutDown()) return false;
        fn();
        return true;
    }
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.size() < kMaxQueued || shutDown_; });
    if (shutDown_) return false;
    queue_.push_back(std::move(task));
    WakeGuiThreadForEnqueued();
    return true;
}

bool Dispatcher::HasQueued() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

void Dispatcher::Drain() {
    std::size_t left = 0;
    {
        std::lock_guard lock(mutex_);
        left = queue_.size();
    }
    for (; left > 0; --left) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || shutDown_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            task->started = true;
        }
        task->fn();
        {
            std::lock_guard lock(mutex_);
            task->finished = true;
            task->fn = nullptr;
        }
        done_.notify_all();
    }
}

void Dispatcher::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) return;
        shutDown_ = true;
        queue_.clear();
    }
    done_.notify_all();
}

bool Dispatcher::IsShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

}  // namespace platform
