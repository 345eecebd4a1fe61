// No virtual device and no reader: the module reports the missing device the
// way the simulated sensor does with no device attached.
#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "fprint_module.h"

namespace fprint_test {
namespace {

TEST(FprintWithoutReader, EveryDeviceCallReportsNoDevice) {
    ::unsetenv("FP_VIRTUAL_IMAGE");
    FprintSensor sensor;
    if (sensor.DeviceCount() > 0) GTEST_SKIP() << "a fingerprint reader is attached to this machine";
    EXPECT_EQ(sensor.DeviceCount(), 0);
    EXPECT_EQ(sensor.Select(0), 0);
    EXPECT_EQ(sensor.m.list_devices(nullptr, 0), 0);
    EXPECT_EQ(ReasonOf(sensor.SensorOpen()), HSR_NoDevice);
    std::array<char, 128> text{};
    sensor.m.last_error_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_STREQ(text.data(), "no fingerprint reader that can capture images");
    EXPECT_EQ(sensor.FormatSdkError(sensor.SensorOpen()), -HSR_NoDevice);
    EXPECT_EQ(ReasonOf(sensor.DevicePresent()), HSR_NoDevice);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    // A capture waits for a reader to be plugged in up to its time-out; an abort ends the wait.
    EXPECT_EQ(ReasonOf(sensor.Capture(features, length, 300)), HSR_NoDevice);
    auto waiting = std::async(std::launch::async, [&] { return sensor.Capture(features, length, 20000); });
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    sensor.SensorAbort();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(ReasonOf(waiting.get()), HSR_Aborted);
    sensor.m.shutdown();
}

// An application whose toolkit runs its event loop on GLib's default main
// context leaves libfprint no thread to run on: the module says so at once
// instead of blocking either loop.
TEST(FprintBesideAnotherGlibLoop, DeviceCallsFailAtOnceWithTheReason) {
    ASSERT_TRUE(g_main_context_acquire(nullptr));  // this thread plays the toolkit's loop
    FprintSensor sensor;
    EXPECT_EQ(ReasonOf(sensor.SensorOpen()), HSR_GeneralFailure);
    std::array<char, 160> text{};
    sensor.m.last_error_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_NE(std::string(text.data()).find("GLib's default main context"), std::string::npos) << text.data();
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(sensor.Capture(features, length, 20000)), HSR_GeneralFailure);
    EXPECT_EQ(sensor.DeviceCount(), 0);
    sensor.m.shutdown();
    g_main_context_release(nullptr);
}

}  // namespace
}  // namespace fprint_test
