// Runs work on the GUI thread on behalf of other threads.
//
// Worker threads reach a window only through Send: the work runs on the GUI
// thread while the sender waits, so every change a worker makes is whole and
// the sender's changes keep their order. Post queues work without waiting
// (for library callbacks that must never block on the GUI thread).
//
// Shutdown cancels every waiting sender and makes later sends fail at once, so
// the GUI thread can join a worker that is blocked in Send without deadlock.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class Dispatcher {
public:
    Dispatcher();
    virtual ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // True on the thread that created the dispatcher (the GUI thread).
    bool IsGuiThread() const;

    // Runs fn on the GUI thread and waits for it. On the GUI thread it runs at
    // once. Returns false, without running fn, once the dispatcher is shut down.
    bool Send(const std::function<void()>& fn);

    // Queues fn for the GUI thread and returns at once; dropped after shutdown.
    void Post(std::function<void()> fn);

    // Runs every queued task. Called on the GUI thread by the event loop.
    void Drain();

    // Cancels all waiting senders; later Send and Post calls do nothing.
    void Shutdown();
    bool IsShutDown() const;

protected:
    // Asks the GUI thread's event loop to call Drain soon. Called from any
    // thread with the dispatcher's lock held: it must not call back into the
    // dispatcher. A subclass's destructor calls Shutdown first.
    virtual void WakeGuiThread() = 0;

private:
    struct Task;
    std::thread::id guiThread_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool shutDown_ = false;
};

}  // namespace platform
