// The module's start-up settings from its environment variables, read when
// the module is first bound (this test program binds it only here).
#include <cstdlib>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

TEST(SimEnvironmentTest, VariablesSetTheStartState) {
    setenv("HALVARD_SIM_CONTROL", "off", 1);
    setenv("HALVARD_SIM_DEVICES", "3", 1);
    setenv("HALVARD_SIM_ENROLL_TYPE", "24", 1);
    setenv("HALVARD_SIM_LED_QUERY", "off", 1);
    setenv("HALVARD_SIM_FINGER", "none", 1);
    setenv("HALVARD_SIM_PBA", "on", 1);
    setenv("HALVARD_SIM_FAIL", "SensorOpen no-device 1;CaptureImage:3", 1);  // the second entry is malformed
    Sensor s;
    EXPECT_EQ(s.QueryInt(11), 3);  // HALVARD_SIM_DEVICES=3
    EXPECT_EQ(s.QueryInt(2), 24);  // HALVARD_SIM_ENROLL_TYPE=24
    int32_t enabled = 0;
    EXPECT_EQ(s.IsLEDEnable(&enabled) & 0x3FFF, 120);  // HALVARD_SIM_LED_QUERY=off
    EXPECT_EQ(s.SensorOpen() & 0x3FFF, 1167);          // HALVARD_SIM_FAIL=SensorOpen no-device 1
    EXPECT_EQ(s.SensorOpen(), 1);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(s.FormatSdkError(s.Capture(features, length, 20)), 0);  // HALVARD_SIM_FINGER=none
    EXPECT_EQ(s.PbaGetStatus(), 1);  // HALVARD_SIM_PBA=on
}

}  // namespace
}  // namespace halvard::sim::test
