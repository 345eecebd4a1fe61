// A termination signal reaches the GUI thread as one request to close the
// windows, retried while there is no window to close yet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

#include "platform/qt/termination_signals.h"

namespace {

template <typename Done> bool ProcessEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(TerminationSignals, FirstSignalClosesTheWindowsOnceRetryingUntilThereAreSome) {
    int calls = 0;
    platform::qt::TerminationSignals handler([&] { return ++calls >= 3; });  // no window the first two times
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(calls, 0) << "nothing runs inside the signal handler";
    EXPECT_TRUE(ProcessEventsUntil([&] { return calls >= 3; }));
    // Once closed, nothing more happens.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 3);
}

TEST(TerminationSignals, LeavingRestoresThePreviousHandlers) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    { platform::qt::TerminationSignals handler([] { return true; }); }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

}  // namespace
