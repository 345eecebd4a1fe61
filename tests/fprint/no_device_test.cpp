// No virtual device and no reader: the module reports the missing device the
// way the simulated sensor does with no device attached.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>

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
}

}  // namespace
}  // namespace fprint_test
