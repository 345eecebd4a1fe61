// The page's worker slot: one run at a time, and a run that has finished
// (handed over its last step) lets the next one start without its thread's
// end marking that next run as ended.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "pages/page_worker.h"

namespace {

// Tells when the body that holds it is gone, that is, when its thread has ended.
struct GoneSignal {
    std::promise<void> gone;
    ~GoneSignal() { gone.set_value(); }
};

TEST(PageWorker, AnEndingThreadDoesNotEndTheRunStartedAfterIt) {
    pages::PageWorker worker;
    std::promise<void> finished, leave, secondLeave;
    auto leaving = leave.get_future().share();
    auto secondLeaving = secondLeave.get_future().share();
    auto signal = std::make_shared<GoneSignal>();
    auto firstGone = signal->gone.get_future();
    ASSERT_TRUE(worker.TryStart([&, leaving, signal = std::move(signal)] {
        worker.Finish();
        finished.set_value();
        leaving.wait();  // still on its way out
    }));
    finished.get_future().wait();
    EXPECT_FALSE(worker.Running());
    ASSERT_TRUE(worker.TryStart([secondLeaving] { secondLeaving.wait(); }));
    EXPECT_FALSE(worker.TryStart([] {})) << "two runs at once";

    leave.set_value();
    firstGone.wait();
    EXPECT_TRUE(worker.Running()) << "the first thread's end ended the second run";
    EXPECT_FALSE(worker.TryStart([] {}));
    secondLeave.set_value();
    worker.Join();
    EXPECT_FALSE(worker.Running());
}

}  // namespace
