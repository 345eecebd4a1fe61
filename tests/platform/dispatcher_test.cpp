// The synchronous send from worker threads to the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/headless_platform.h"

namespace {

TEST(Dispatcher, SendOnTheGuiThreadRunsAtOnce) {
    testing_support::HeadlessDispatcher d;
    int ran = 0;
    EXPECT_TRUE(d.Send([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
}

TEST(Dispatcher, WorkerWaitsUntilTheGuiThreadRanItsWork) {
    testing_support::HeadlessDispatcher d;
    std::atomic<int> value{0};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        d.Send([&] { value = 7; });
        EXPECT_EQ(value.load(), 7);
        returned = true;
    });
    ASSERT_TRUE(d.PumpUntil([&] { return returned.load(); }));
    worker.join();
}

TEST(Dispatcher, ShutdownReleasesABlockedSenderAndRefusesLaterSends) {
    testing_support::HeadlessDispatcher d;
    std::atomic<bool> sent{true};
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        sent = d.Send([] {});  // the GUI thread never pumps: it is closing
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.Shutdown();
    worker.join();  // would hang without the shutdown
    EXPECT_FALSE(sent.load());
    EXPECT_FALSE(d.Send([] {}));
    bool posted = false;
    d.Post([&] { posted = true; });
    d.PumpOnce();
    EXPECT_FALSE(posted);
}

}  // namespace
