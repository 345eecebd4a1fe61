// The one thread on which the module talks to libfprint.
//
// libfprint is not thread-safe, and version 1.94 attaches its internal
// sources (device time-outs, cancellation, enumeration) to GLib's default
// main context. So this thread owns the default main context for as long as
// the module is loaded and runs a main loop on it; every libfprint call is
// handed to it, and the callers wait for the answer.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace halvard::fprint {

class GlibLoop {
public:
    // Starts the thread and returns once its loop runs. When another thread
    // already drives the default main context, no loop runs and every Run
    // and Post is refused.
    GlibLoop();
    ~GlibLoop();  // stops the loop and joins the thread
    GlibLoop(const GlibLoop&) = delete;
    GlibLoop& operator=(const GlibLoop&) = delete;

    // Runs fn on the loop thread and returns after it did; on the loop thread
    // itself fn runs at once. Returns false when the loop has stopped and fn
    // did not run.
    bool Run(const std::function<void()>& fn);

    // Queues fn for the loop thread and returns at once (false when the loop
    // has stopped). From the loop thread it runs on the next iteration.
    bool Post(std::function<void()> fn);

    bool OnLoopThread() const { return std::this_thread::get_id() == threadId_; }

private:
    static gboolean RunQueue(gpointer self);
    void Main();

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GSource* queueSource_ = nullptr;  // runs the queue on the loop thread
    // Work is handed over in this queue, under this mutex, rather than in
    // GLib's sources alone: the hand-over is then plain C++ synchronisation.
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool stopped_ = false;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace halvard::fprint
