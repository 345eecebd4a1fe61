// Worker threads reach the GUI thread through the Qt event loop.
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/qt/qt_dispatcher.h"

namespace {

TEST(QtDispatcher, SendsFromWorkersRunOnTheGuiThreadWhileItsLoopRuns) {
    platform::qt::QtDispatcher dispatcher;
    constexpr int kThreads = 4, kSends = 200;
    int ran = 0;  // touched on the GUI thread only
    std::atomic<int> offGui{0}, finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < kSends; ++i)
                dispatcher.Send([&] {
                    if (!dispatcher.IsGuiThread()) ++offGui;
                    ++ran;
                });
            ++finished;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished == kThreads; }, 20000));
    for (auto& w : workers) w.join();
    EXPECT_EQ(ran, kThreads * kSends);
    EXPECT_EQ(offGui, 0);
}

TEST(QtDispatcher, EnqueuedWorkIsGatheredAndRunsInOrderWithSentWork) {
    platform::qt::QtDispatcher dispatcher;
    std::vector<int> ran;  // touched on the GUI thread only
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            dispatcher.Enqueue([&ran, i] { ran.push_back(i); });
            if (i % 100 == 99) dispatcher.Send([&ran] { ran.push_back(-1); });  // behind what was enqueued
        }
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 20000));
    worker.join();
    // The last ones after the last send: the gathering timer drains them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 1010; }, 2000));
    int next = 0;
    for (std::size_t k = 0; k < ran.size(); ++k) {
        if (ran[k] == -1) {
            EXPECT_EQ(next % 100, 0) << k;
            continue;
        }
        EXPECT_EQ(ran[k], next++) << k;
    }
    // One lone task is drained too, a few milliseconds later.
    std::thread([&] { dispatcher.Enqueue([&ran] { ran.push_back(7); }); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 1011; }, 2000));
}

TEST(QtDispatcher, ShutdownReleasesASenderTheLoopNeverServed) {
    platform::qt::QtDispatcher dispatcher;
    std::atomic<bool> started{false};
    bool delivered = true;
    bool ran = false;
    std::thread worker([&] {
        started = true;
        delivered = dispatcher.Send([&] { ran = true; });
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the send is most likely waiting now
    dispatcher.Shutdown();
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(delivered);
}

}  // namespace
