// The synchronous send from worker threads to the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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

TEST(Dispatcher, EnqueuedWorkRunsInOrderWithSentWorkAndAWorkerFarAheadWaits) {
    testing_support::HeadlessDispatcher d;
    constexpr int kAhead = static_cast<int>(platform::Dispatcher::kMaxQueued);
    std::vector<int> ran;
    std::atomic<int> handedOver{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kAhead + 10; ++i) {
            EXPECT_TRUE(d.Enqueue([&ran, i] { ran.push_back(i); }));
            ++handedOver;
        }
        d.Send([&ran] { ran.push_back(-1); });
        done = true;
    });
    // Nobody pumps: the worker hands over work without waiting, up to the bound.
    while (handedOver.load() < kAhead) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(handedOver.load(), kAhead);
    ASSERT_TRUE(d.PumpUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_EQ(ran.size(), std::size_t(kAhead + 11));
    for (int i = 0; i < kAhead + 10; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
    EXPECT_EQ(ran.back(), -1);
    // On the GUI thread it runs at once; after shutdown nothing runs.
    bool now = false;
    EXPECT_TRUE(d.Enqueue([&] { now = true; }));
    EXPECT_TRUE(now);
    d.Shutdown();
    EXPECT_FALSE(d.Enqueue([] {}));
}

TEST(Dispatcher, OneDrainRunsOnlyWhatWasQueuedWhenItBegan) {
    testing_support::HeadlessDispatcher d;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        d.Post(again);  // work that keeps coming must not hold the GUI thread
    };
    std::thread([&] { d.Post(again); }).join();
    d.PumpOnce();
    EXPECT_EQ(runs, 1);
    d.PumpOnce();
    EXPECT_EQ(runs, 2);
}

}  // namespace
