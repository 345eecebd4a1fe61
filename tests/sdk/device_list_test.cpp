// Reading a module's device list and its failure texts through the descriptor.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/device_list.h"
#include "tests/support/fake_sensor_library.h"

namespace {

using testing_support::FakeSensorLibrary;

// The value-initialised struct plus copying at most size minus one characters leaves a final zero
// byte in each text field, so short names stay terminated.
HalvardDeviceInfo Device(int32_t index, int32_t canCapture, const char* name, const char* driver) {
    HalvardDeviceInfo info{};
    info.index = index;
    info.can_capture = canCapture;
    std::strncpy(info.name, name, sizeof info.name - 1);
    std::strncpy(info.driver, driver, sizeof info.driver - 1);
    return info;
}

TEST(DeviceList, ReadsEveryDeviceTheModuleReports) {
    struct Case {
        const char* what;
        size_t count;
        size_t calls;  // list_devices calls needed
    };
    // The cases pin how many list_devices calls a listing takes: up to 16 devices fit in the first
    // call, while 40 devices take exactly one more call.
    for (const Case& c : {Case{"none", 0, 1}, Case{"one", 1, 1}, Case{"exactly the first guess", 16, 1},
                          Case{"more than the first guess", 40, 2}}) {
        SCOPED_TRACE(c.what);
        FakeSensorLibrary fake;
        fake.devices.clear();
        for (size_t i = 0; i < c.count; ++i)
            fake.devices.push_back(Device(int32_t(i), i % 2 == 0, ("Reader " + std::to_string(i)).c_str(), "drv"));
        const sdk::DeviceListing listing = sdk::ListDevices(fake.Module());
        EXPECT_TRUE(listing.listed);
        ASSERT_EQ(listing.devices.size(), c.count);
        EXPECT_EQ(fake.CallsNamed("list_devices").size(), c.calls);
        if (c.count > 0) {
            const sdk::SensorDevice& last = listing.devices.back();
            EXPECT_EQ(last.index, int32_t(c.count - 1));
            EXPECT_EQ(last.canCapture, (c.count - 1) % 2 == 0);
            EXPECT_EQ(last.name, "Reader " + std::to_string(c.count - 1));
            EXPECT_EQ(last.driver, "drv");
        }
    }
}

TEST(DeviceList, TextFieldsWithoutTheirEndStopAtTheFieldsEnd) {
    FakeSensorLibrary fake;
    HalvardDeviceInfo info{};
    // Both fields are filled to their very end with no zero byte; the listing must stop at the
    // field size, giving strings exactly as long as the fields.
    std::memset(info.name, 'n', sizeof info.name);
    std::memset(info.driver, 'd', sizeof info.driver);
    info.index = -7;  // any negative index means: cannot be selected
    fake.devices = {info};
    const sdk::DeviceListing listing = sdk::ListDevices(fake.Module());
    ASSERT_EQ(listing.devices.size(), 1u);
    EXPECT_EQ(listing.devices[0].name, std::string(sizeof info.name, 'n'));
    EXPECT_EQ(listing.devices[0].driver, std::string(sizeof info.driver, 'd'));
    // The -7 index must come back as -1.
    EXPECT_EQ(listing.devices[0].index, -1);
}

TEST(DeviceList, AFailureCarriesTheCodeAndTheModulesText) {
    FakeSensorLibrary fake;
    fake.listDevicesFailure = halvard_failure_code(HSR_NoDevice);
    fake.lastErrorText = "permission denied on /dev/bus/usb/001/004";
    const sdk::DeviceListing listing = sdk::ListDevices(fake.Module());
    EXPECT_FALSE(listing.listed);
    // The message holds the failure code as eight upper-case hex digits in parentheses, then a
    // colon and the module's own text.
    EXPECT_EQ(listing.error, "listing the devices failed (0xA007048F): permission denied on /dev/bus/usb/001/004");
}

TEST(DeviceList, AModuleWithoutTheHooksSaysItCannotList) {
    FakeSensorLibrary fake;
    HalvardSensorModule bare = fake.Module();
    // With both hooks cleared, listing fails with a fixed message, and LastErrorText returns an
    // empty string.
    bare.list_devices = nullptr;
    bare.last_error_text = nullptr;
    const sdk::DeviceListing listing = sdk::ListDevices(bare);
    EXPECT_FALSE(listing.listed);
    EXPECT_EQ(listing.error, "the sensor library cannot list its devices");
    EXPECT_EQ(sdk::LastErrorText(bare), "");
}

TEST(DeviceList, LongErrorTextsAreCut) {
    FakeSensorLibrary fake;
    fake.lastErrorText = std::string(2000, 'x');
    // A 2000-character text comes back cut to its first 511 characters.
    EXPECT_EQ(sdk::LastErrorText(fake.Module()), std::string(511, 'x'));
}

}  // namespace
