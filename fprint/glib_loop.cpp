#include "glib_loop.h"

#include <cstdio>
#include <future>

namespace halvard::fprint {
namespace {

using Task = std::function<void()>;

gboolean RunTask(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); }

}  // namespace

GlibLoop::GlibLoop() : context_(g_main_context_ref(g_main_context_default())), loop_(g_main_loop_new(context_, FALSE)) {
    std::promise<void> running;
    auto started = running.get_future();
    thread_ = std::thread([this, &running] {
        if (!g_main_context_acquire(context_))
            std::fputs("halvard fprint: another thread drives GLib's default main context; libfprint may be "
                       "called from two threads\n", stderr);
        running.set_value();
        Main();
    });
    threadId_ = thread_.get_id();
    started.wait();
}

GlibLoop::~GlibLoop() {
    Post([this] { g_main_loop_quit(loop_); });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GlibLoop::Main() {
    g_main_loop_run(loop_);
    // Work queued while the loop was told to stop still runs, so nobody waits for it in vain.
    while (g_main_context_pending(context_)) g_main_context_iteration(context_, FALSE);
    g_main_context_release(context_);
}

void GlibLoop::Post(Task fn) {
    auto task = std::make_unique<Task>(std::move(fn));
    g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &RunTask, task.release(), &DeleteTask);
}

bool GlibLoop::Run(const Task& fn) {
    if (OnLoopThread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    Post([&fn, done] {
        fn();
        done->set_value();
    });
    try {
        finished.get();
        return true;
    } catch (const std::future_error&) {
        return false;  // the task was dropped unrun
    }
}

}  // namespace halvard::fprint
