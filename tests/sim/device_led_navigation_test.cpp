// Device count and selection, the LED, and navigation callbacks.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

using namespace std::chrono_literals;
using DeviceTest = SimTest;

TEST_F(DeviceTest, CountAndSelection) {
    ctl.SetDeviceCount(2);
    int32_t count = 0;
    EXPECT_NE(s.SetMode(11, &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    int32_t one = 1, number = 1;
    EXPECT_NE(s.SetMode(13, &one, &number), 0);
    EXPECT_EQ(s.SensorOpen(), 1);
    number = 2;
    EXPECT_EQ(s.SetMode(13, &one, &number), 0);  // out of range: zero result
    ctl.SetDeviceCount(1);                       // device 1 unplugged
    EXPECT_LT(s.DevicePresent(), 0);
    number = 0;
    EXPECT_NE(s.SetMode(13, &one, &number), 0);
    EXPECT_EQ(s.DevicePresent(), 1);
    ctl.SetDeviceCount(0);
    EXPECT_NE(s.SetMode(11, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    const int32_t absent = s.DevicePresent();
    EXPECT_EQ(ReasonOf(absent), 1167);
    EXPECT_EQ(s.FormatSdkError(absent), -1167);
}

TEST_F(DeviceTest, LedSwitchBlinkAndQuery) {
    s.LedSet(1);
    EXPECT_EQ(ctl.LedOn(), 1);
    s.LedSet(0);
    EXPECT_EQ(ctl.LedOn(), 0);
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
    EXPECT_EQ(ReasonOf(s.m.LastError()), 87);

    int32_t enabled = 0;
    EXPECT_EQ(s.IsLEDEnable(&enabled), 0);
    EXPECT_EQ(enabled, 1);
    int32_t mask = 0;
    s.SetMode(990, &mask, nullptr);
    EXPECT_EQ(s.IsLEDEnable(&enabled), 0);
    EXPECT_EQ(enabled, 0);
    ctl.SetLedQueryImplemented(0);
    const int32_t r = s.IsLEDEnable(&enabled);
    EXPECT_EQ(ReasonOf(r), 120);
    EXPECT_EQ(s.FormatSdkError(r), -301);
}

TEST_F(DeviceTest, LedStateCallHoldsTheGivenTime) {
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
        EXPECT_EQ(received.threads.size(), 1u);
        EXPECT_EQ(received.threads.count(std::this_thread::get_id()), 0u);
    }
    const int after = received.moves;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(received.moves, after);
    EXPECT_EQ(s.NavigationStop(), 1);  // stopping again is harmless
    EXPECT_EQ(s.Capture(features, length), 0);
}

TEST_F(DeviceTest, NoFingerMeansNoMotion) {
    Received received;
    ctl.SetFinger(HALVARD_SIM_NO_FINGER);
    s.NavigationSetCallback(&OnMove, &received);
    ASSERT_EQ(s.NavigationStart(), 1);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(s.NavigationStop(), 1);
    EXPECT_EQ(received.moves, 0);
}

}  // namespace
}  // namespace halvard::sim::test
