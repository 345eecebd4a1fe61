// What halvard --list-devices prints for what a module reports.
#include <gtest/gtest.h>

#include <cstring>

#include "app/device_report.h"
#include "tests/support/fake_sensor_library.h"

namespace {

using testing_support::FakeSensorLibrary;

using testing_support::Device;

// Each case gives the fake's devices, an optional failure code for listing with its error text,
// and the exit code, standard output and standard error expected from the report.
TEST(DeviceReport, ReportsWhatTheModuleSees) {
    struct Case {
        const char* what;
        std::vector<HalvardDeviceInfo> devices;
        std::optional<int32_t> failure;
        std::string failureText;
        int exitCode;
        std::string out, err;
    };
    // The DRIVER column is as wide as its longest entry plus two spaces: "fake" stays under the
    // 6-letter heading in 8 columns, while "mocdrv_long_name" widens it to 18; a device that
    // cannot capture shows "-" and "no". A failed listing prints the code in hex followed by the
    // module's error text.
    const Case cases[] = {
        {"one device",
         {Device(0, 1, "Fake sensor", "fake")},
         std::nullopt, "", 0,
         "Devices of the fake sensor (/m/libfake.so):\n"
         "INDEX  CAPTURE  DRIVER  NAME\n"
         "0      yes      fake    Fake sensor\n",
         ""},
        {"a device that cannot capture has no index",
         {Device(0, 1, "Area reader", "areadrv"), Device(-1, 0, "Match-on-chip reader", "mocdrv_long_name"),
          Device(1, 1, "Swipe reader", "swp")},
         std::nullopt, "", 0,
         "Devices of the fake sensor (/m/libfake.so):\n"
         "INDEX  CAPTURE  DRIVER            NAME\n"
         "0      yes      areadrv           Area reader\n"
         "-      no       mocdrv_long_name  Match-on-chip reader\n"
         "1      yes      swp               Swipe reader\n",
         ""},
        {"no device", {}, std::nullopt, "", 1, "", "halvard: no device found through the fake sensor (/m/libfake.so).\n"},
        {"the list cannot be read",
         {},
         halvard_failure_code(HSR_GeneralFailure),
         "cannot open the USB bus", 1, "",
         "halvard: the fake sensor (/m/libfake.so) could not list its devices: listing the devices failed (0xA007001F): "
         "cannot open the USB bus\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake per case, so recorded calls and settings never carry over.
        FakeSensorLibrary fake;
        fake.devices = c.devices;
        fake.listDevicesFailure = c.failure;
        fake.lastErrorText = c.failureText;
        const app::DeviceReport report = app::ReportDevices(fake.Module(), "/m/libfake.so");
        EXPECT_EQ(report.exitCode, c.exitCode);
        EXPECT_EQ(report.out, c.out);
        EXPECT_EQ(report.err, c.err);
        EXPECT_TRUE(fake.CallsNamed("SensorOpen").empty());  // listing opens nothing
    }
}

TEST(DeviceReport, AModuleWithoutADescriptionIsCalledSensorModule) {
    FakeSensorLibrary fake;
    HalvardSensorModule module = fake.Module();
    // Without a description the header falls back to "the sensor module".
    module.description = nullptr;
    EXPECT_EQ(app::ReportDevices(module, "/m/x.so").out.rfind("Devices of the sensor module (/m/x.so):\n", 0), 0u);
}

TEST(DeviceReport, AModuleThatDoesNotLoadIsAFailure) {
    // Loading from a path that does not exist exits with 1 and prints nothing on standard output;
    // only the prefix of the error is pinned, leaving the loader's own message open.
    const app::DeviceReport report =
        app::ListDevicesCommand({app::ModuleChoice::Kind::Path, "/nonexistent/libhalvard-sensor-x.so"}, "/nonexistent");
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.out, "");
    EXPECT_EQ(report.err.rfind("halvard: cannot load the sensor library /nonexistent/libhalvard-sensor-x.so: ", 0), 0u) << report.err;
}

}  // namespace
