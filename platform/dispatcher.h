// Runs work on the GUI thread on behalf of other threads.
//
// Worker threads reach a window through Send: the work runs on the GUI
// thread while the sender waits, so every change a worker makes is whole and
// the sender's changes keep their order. Enqueue hands work over in the same
// order without waiting for it (a loop that must not wait on the window
// between two captures), held back only when it runs far ahead. Post queues
// work without ever waiting (for library callbacks that must never block on
// the GUI thread).
//
// Shutdown cancels every waiting sender and makes later sends fail at once, so
// the GUI thread can join a worker that is blocked in Send without deadlock.
#pragma once

#include <condition_variable>
#include <cstddef>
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

    // Queues fn for the GUI thread behind everything sent before it and
    // returns without waiting for it to run, unless kMaxQueued tasks already
    // wait: then it waits until the GUI thread has worked the queue down, so
    // the queue stays bounded however far a worker runs ahead. On the GUI
    // thread it runs at once. False, without running fn, once shut down.
    bool Enqueue(std::function<void()> fn);
    static constexpr std::size_t kMaxQueued = 256;

    // Runs the tasks queued when it is called (later ones wake the GUI
    // thread again, so other events get their turn). Called on the GUI
    // thread by the event loop.
    void Drain();

    // Cancels all waiting senders; later Send and Post calls do nothing.
    void Shutdown();
    bool IsShutDown() const;

protected:
    // Asks the GUI thread's event loop to call Drain soon. Called from any
    // thread with the dispatcher's lock held: it must not call back into the
    // dispatcher. A subclass's destructor calls Shutdown first.
    virtual void WakeGuiThread() = 0;
    // The same for enqueued work, which nobody waits for: an event loop may
    // gather it and drain it a few milliseconds later.
    virtual void WakeGuiThreadForEnqueued() { WakeGuiThread(); }
    // Whether any task waits (any thread).
    bool HasQueued() const;

private:
    struct Task;
    std::thread::id guiThread_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool shutDown_ = false;
};

}  // namespace platform
