// The descriptor's hooks beside the entry table: device list, failure texts,
// shutdown.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

using ModuleHooksTest = SimTest;

std::string LastErrorText() {
    char text[256] = {};
    SimModule::Instance().Descriptor().last_error_text(text, sizeof text);
    return text;
}

TEST_F(ModuleHooksTest, ListsTheAttachedDevicesWithoutOpeningThem) {
    const HalvardSensorModule& d = SimModule::Instance().Descriptor();
    EXPECT_STREQ(d.description, "simulated sensor");
    for (int32_t count : {0, 1, 3, 8}) {
        SCOPED_TRACE(count);
        ctl.SetDeviceCount(count);
        std::vector<HalvardDeviceInfo> infos(2);
        EXPECT_EQ(d.list_devices(infos.data(), 2), count);  // the full number, even beyond the room given
        EXPECT_EQ(d.list_devices(nullptr, 0), count);
        infos.resize(static_cast<size_t>(count));
        ASSERT_EQ(d.list_devices(infos.data(), count), count);
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(infos[size_t(i)].index, i);
            EXPECT_EQ(infos[size_t(i)].can_capture, 1);
            EXPECT_EQ(std::string(infos[size_t(i)].name), "Simulated area sensor " + std::to_string(i + 1) + " (model 603)");
            EXPECT_STREQ(infos[size_t(i)].driver, "halvard-sim");
        }
    }
}

TEST_F(ModuleHooksTest, FailureTextsFollowTheCallingThreadsLastCall) {
    ctl.SetDeviceCount(0);
    EXPECT_LT(s.SensorOpen(), 0);
    EXPECT_EQ(LastErrorText(), "simulated sensor: no device (reason 1167)");
    uint8_t count = 0;
    EXPECT_NE(s.PbaGetFingerCount(&count), HSB_Success);  // byte results too
    EXPECT_EQ(LastErrorText(), "simulated sensor: no device (reason 1167)");
    // Another thread has its own text.
    EXPECT_EQ(std::async(std::launch::async, [] { return LastErrorText(); }).get(), "");
    ctl.SetDeviceCount(1);
    EXPECT_GE(s.SensorOpen(), 0);
    EXPECT_EQ(LastErrorText(), "");
    // The full length comes back even when the text is cut to the room given.
    EXPECT_LT(s.IdentifyBegin(nullptr), 0);
    char shortText[8] = {};
    const std::string full = LastErrorText();
    EXPECT_EQ(SimModule::Instance().Descriptor().last_error_text(shortText, sizeof shortText), int32_t(full.size()));
    EXPECT_EQ(std::string(shortText), full.substr(0, 7));
}

TEST_F(ModuleHooksTest, ShutdownEndsAPendingCapture) {
    ctl.SetFinger(-1);  // no finger: the capture waits for its time-out
    auto capture = std::async(std::launch::async, [this] {
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        return s.Capture(features, length, 20000);
    });
    // Shut down only once the capture is waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        char status[2048] = {};
        ctl.Command("status", status, sizeof status);
        if (std::string(status).find("capturing yes") != std::string::npos) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the capture never started";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SimModule::Instance().Descriptor().shutdown();
    ASSERT_EQ(capture.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(ReasonOf(capture.get()), HSR_Aborted);
}

}  // namespace
}  // namespace halvard::sim::test
