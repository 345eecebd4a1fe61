#include "glib_loop.h"

#include <condition_variable>
#include <cstdio>
#include <future>

namespace halvard::fprint {
namespace {

// The queue's source is ready when Post sets its ready time; dispatching it
// disarms it before running the queue, so work posted meanwhile re-arms it.
gboolean DispatchQueue(GSource* source, GSourceFunc callback, gpointer data) {
    g_source_set_ready_time(source, -1);
    callback(data);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs kQueueSourceFuncs = {nullptr, nullptr, &DispatchQueue, nullptr, nullptr, nullptr};

}  // namespace

GlibLoop::GlibLoop()
    : context_(g_main_context_ref(g_main_context_default())),
      loop_(g_main_loop_new(context_, FALSE)),
      queueSource_(g_source_new(&kQueueSourceFuncs, sizeof(GSource))) {
    // One source of this object's own, removed when it goes: nothing of it
    // is left on the shared default context for a later loop to dispatch.
    g_source_set_callback(queueSource_, &GlibLoop::RunQueue, this, nullptr);
    g_source_attach(queueSource_, context_);
    std::promise<void> running;
    auto started = running.get_future();
    thread_ = std::thread([this, &running] {
        if (!g_main_context_acquire(context_)) {
            // Another event loop runs on it (an application whose toolkit
            // drives GLib's default context): libfprint cannot be driven here
            // without blocking that loop or being called from two threads.
            std::fputs("halvard fprint: another thread drives GLib's default main context; "
                       "libfprint cannot run beside it\n", stderr);
            {
                std::lock_guard lock(mutex_);
                stopped_ = true;
            }
            running.set_value();
            return;
        }
        running.set_value();
        Main();
    });
    threadId_ = thread_.get_id();
    started.wait();
}

GlibLoop::~GlibLoop() {
    Post([this] { g_main_loop_quit(loop_); });  // refused when the loop never ran
    thread_.join();
    g_source_destroy(queueSource_);
    g_source_unref(queueSource_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GlibLoop::Main() {
    g_main_loop_run(loop_);
    // Work queued while the loop was told to stop still runs, so nobody waits
    // for it in vain; later work is refused.
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    RunQueue(this);
    g_main_context_release(context_);
}

gboolean GlibLoop::RunQueue(gpointer data) {
    auto* self = static_cast<GlibLoop*>(data);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(self->mutex_);
            if (self->queue_.empty()) break;
            task = std::move(self->queue_.front());
            self->queue_.pop_front();
        }
        task();
    }
    return G_SOURCE_REMOVE;
}

bool GlibLoop::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
        queue_.push_back(std::move(fn));
    }
    g_source_set_ready_time(queueSource_, 0);  // ready now; wakes the loop
    return true;
}

bool GlibLoop::Run(const std::function<void()>& fn) {
    if (OnLoopThread()) {
        fn();
        return true;
    }
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    const bool queued = Post([&] {
        fn();
        std::lock_guard lock(mutex);
        done = true;
        ran.notify_one();
    });
    if (!queued) return false;
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
    return true;
}

}  // namespace halvard::fprint
