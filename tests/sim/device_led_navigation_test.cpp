// Device count and selection, the LED, and navigation callbacks.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

using namespace std::chrono_literals;
using DeviceTest = SimTest;

TEST_F(DeviceTest, CountAndSelection) {
    // SetMode(11) writes the current device count through its first pointer.
    ctl.SetDeviceCount(2);
    int32_t count = 0;
    EXPECT_NE(s.SetMode(11, &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    int32_t one = 1, number = 1;
    // With two devices, number 1 is accepted and 2 is refused, so device numbers run from 0 to
    // count minus one.
    EXPECT_NE(s.SetMode(13, &one, &number), 0);
    EXPECT_EQ(s.SensorOpen(), 1);
    number = 2;
    EXPECT_EQ(s.SetMode(13, &one, &number), 0);  // out of range: zero result
    ctl.SetDeviceCount(1);                       // device 1 unplugged
    // Cutting the count to 1 leaves the selected device 1 out of range, so DevicePresent stays
    // negative until device 0 is selected again.
    EXPECT_LT(s.DevicePresent(), 0);
    number = 0;
    EXPECT_NE(s.SetMode(13, &one, &number), 0);
    EXPECT_EQ(s.DevicePresent(), 1);
    ctl.SetDeviceCount(0);
    EXPECT_NE(s.SetMode(11, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    const int32_t absent = s.DevicePresent();
    EXPECT_EQ(ReasonOf(absent), 1167);
    // The formatted value here is the negated reason. The LED-query case below shows that this
    // does not hold for every reason.
    EXPECT_EQ(s.FormatSdkError(absent), -1167);
}

TEST_F(DeviceTest, LedSwitchBlinkAndQuery) {
    s.LedSet(1);
    EXPECT_EQ(ctl.LedOn(), 1);
    s.LedSet(0);
    EXPECT_EQ(ctl.LedOn(), 0);
    // The loop samples the LED every 5 ms for about 150 ms and must see both states while the
    // blink runs.
    ASSERT_EQ(s.LedBlink(150, 50, 1), 1);
    bool sawOn = false, sawOff = false;
    for (int i = 0; i < 30; ++i) {
        (ctl.LedOn() ? sawOn : sawOff) = true;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(sawOn && sawOff);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ctl.LedOn(), 1);  // on after the blink
    EXPECT_NE(s.LedBlink(0, 0, 0), 1);
    // A blink with all-zero arguments is refused, and the reason is then readable through
    // LastError.
    EXPECT_EQ(ReasonOf(s.m.LastError()), 87);

    int32_t enabled = 0;
    EXPECT_EQ(s.IsLEDEnable(&enabled), 0);
    EXPECT_EQ(enabled, 1);
    int32_t mask = 0;
    // After SetMode(990) with a zero mask, IsLEDEnable still returns 0 but now reports enabled as
    // 0.
    s.SetMode(990, &mask, nullptr);
    EXPECT_EQ(s.IsLEDEnable(&enabled), 0);
    EXPECT_EQ(enabled, 0);
    ctl.SetLedQueryImplemented(0);
    const int32_t r = s.IsLEDEnable(&enabled);
    EXPECT_EQ(ReasonOf(r), 120);
    // With the query turned off, the reason is 120 but the formatted value is -301, not its
    // negation.
    EXPECT_EQ(s.FormatSdkError(r), -301);
}

TEST_F(DeviceTest, LedStateCallHoldsTheGivenTime) {
    // The test expects SetMode(991) to block for the hold time in milliseconds, checked with 5 ms
    // of slack. The second byte of state decides whether the LED ends up on or off.
    int32_t hold = 60;
    uint8_t state[2] = {0, 1};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.SetMode(991, &hold, state), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms);
    EXPECT_EQ(ctl.LedOn(), 1);
    state[1] = 0;
    hold = 0;
    s.SetMode(991, &hold, state);
    EXPECT_EQ(ctl.LedOn(), 0);
}

// Shared between the test thread and the navigation callbacks. The counters are atomic, and the
// thread-id set is guarded by the mutex because std::set is not safe to change from two threads.
struct Received {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> moves{0}, touches{0}, lifts{0};
};

void OnMove(int32_t, int32_t, void* context) {
    auto* r = static_cast<Received*>(context);
    {
        std::lock_guard lock(r->mutex);
        r->threads.insert(std::this_thread::get_id());
    }
    ++r->moves;
}

void OnTouch(uint8_t touch, int32_t, int32_t, void* context) {
    auto* r = static_cast<Received*>(context);
    // A touch value of 1 counts as a touch; any other value counts as a lift.
    ++(touch == 1 ? r->touches : r->lifts);
}

TEST_F(DeviceTest, NavigationReportsFromItsOwnThreadUntilStopped) {
    Received received;
    s.NavigationSetCallback(&OnMove, &received);
    s.NavigationSetTouchCallback(&OnTouch, &received);
    ASSERT_EQ(s.NavigationStart(), 1);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while ((received.moves < 5 || received.lifts < 1) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(s.Capture(features, length)), 170);  // busy navigating
    ASSERT_EQ(s.NavigationStop(), 1);
    EXPECT_GE(received.moves, 5);
    EXPECT_GE(received.touches, 5);
    EXPECT_GE(received.lifts, 1);
    {
        std::lock_guard lock(received.mutex);
        // Every move arrived on one thread, and that thread is not the test's own.
        EXPECT_EQ(received.threads.size(), 1u);
        EXPECT_EQ(received.threads.count(std::this_thread::get_id()), 0u);
    }
    // After the stop returns, no further moves may arrive, which the 100 ms wait checks.
    const int after = received.moves;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(received.moves, after);
    EXPECT_EQ(s.NavigationStop(), 1);  // stopping again is harmless
    EXPECT_EQ(s.Capture(features, length), 0);
}

// A callback that stops and/or restarts navigation from the navigation thread.
struct Reentrant {
    const Sensor* sensor = nullptr;
    bool stop = false, start = false;
    std::atomic<int> calls{0};
    std::atomic<int32_t> stopResult{0}, startResult{0};
    std::atomic<bool> acted{false};  // the first callback has made its calls
};

void StopOrStartOnFirstMove(int32_t, int32_t, void* context) {
    auto* r = static_cast<Reentrant*>(context);
    // The post-increment lets only the call that sees 0 act. Every later callback just counts
    // itself and returns.
    if (r->calls++ != 0) return;
    if (r->stop) r->stopResult = r->sensor->NavigationStop();
    // In the "stop then start" case, the start runs right after a stop made on the same navigation
    // thread.
    if (r->start) r->startResult = r->sensor->NavigationStart();
    r->acted = true;
}

// Reports whether navigation is running by searching the status reply for "navigating yes".
bool Navigating(const Controls& ctl) {
    char reply[2048];
    ctl.Command("status", reply, sizeof reply);
    return std::string_view(reply).find("navigating yes") != std::string_view::npos;
}

// Checks done every 5 ms and returns true as soon as it holds. It returns false once the timeout
// passes, and done is always checked at least once.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST_F(DeviceTest, StopAndStartFromInsideACallback) {
    struct Case {
        const char* name;
        bool stop, start;
    };
    const Case cases[] = {{"stop", true, false}, {"start", false, true}, {"stop then start", true, true}};
    for (const Case& c : cases) {
        // Labels any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        Reentrant r;
        r.sensor = &s;
        r.stop = c.stop;
        r.start = c.start;
        s.NavigationSetCallback(&StopOrStartOnFirstMove, &r);
        ASSERT_EQ(s.NavigationStart(), 1);
        // Fails the case if the first callback has not run within 5 s.
        ASSERT_TRUE(WaitFor([&] { return r.acted.load(); }, 5s));
        if (c.stop) {
            EXPECT_EQ(r.stopResult, 1);
            // The thread ends once the callback has returned, and navigation is over.
            EXPECT_TRUE(WaitFor([&] { return !Navigating(ctl); }, 2s));
            const int calls = r.calls;
            std::this_thread::sleep_for(100ms);
            // Once the stop has taken effect, the call count must not grow.
            EXPECT_EQ(r.calls, calls);
        } else {
            EXPECT_TRUE(WaitFor([&] { return r.calls > 3; }, 2s));  // still reporting
            EXPECT_TRUE(Navigating(ctl));
        }
        if (c.start) {
            // A start made from inside the callback is refused, even right after a stop in that
            // same callback.
            EXPECT_LT(r.startResult, 0);
            EXPECT_EQ(ReasonOf(r.startResult), 170);
        }
        // A capture gets the sensor once navigation is over, without waiting for it to time out.
        if (!c.stop) {
            EXPECT_EQ(s.NavigationStop(), 1);
        }
        EXPECT_FALSE(Navigating(ctl));
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        const auto start = std::chrono::steady_clock::now();
        // The 2000 ms capture must finish in under 1500 ms. This shows the sensor is free once
        // navigation is over and the capture does not wait out its timeout.
        EXPECT_EQ(s.Capture(features, length, 2000), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        // Clears the callback before r, which lives only in this loop body, goes out of scope.
        s.NavigationSetCallback(nullptr, nullptr);
    }
}

TEST_F(DeviceTest, NavigationRestartsAfterStoppingItselfFromACallback) {
    Reentrant r;
    r.sensor = &s;
    r.stop = true;
    s.NavigationSetCallback(&StopOrStartOnFirstMove, &r);
    ASSERT_EQ(s.NavigationStart(), 1);
    // Waits until the callback has run and navigation reports that it has stopped.
    ASSERT_TRUE(WaitFor([&] { return r.calls > 0 && !Navigating(ctl); }, 5s));
    // The ended thread is joined by the next start, which runs a new one.
    ASSERT_EQ(s.NavigationStart(), 1);
    EXPECT_TRUE(Navigating(ctl));
    EXPECT_TRUE(WaitFor([&] { return r.calls > 3; }, 2s));
    EXPECT_EQ(s.NavigationStop(), 1);
    EXPECT_FALSE(Navigating(ctl));
}

TEST_F(DeviceTest, NoFingerMeansNoMotion) {
    Received received;
    ctl.SetFinger(HALVARD_SIM_NO_FINGER);
    s.NavigationSetCallback(&OnMove, &received);
    ASSERT_EQ(s.NavigationStart(), 1);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(s.NavigationStop(), 1);
    // With no finger, 150 ms of navigation produces no move callbacks.
    EXPECT_EQ(received.moves, 0);
}

}  // namespace
}  // namespace halvard::sim::test
