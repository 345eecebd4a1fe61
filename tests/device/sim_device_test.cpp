// Check Device and LED buttons on each page against the simulated sensor:
// each ends without a crash or sanitizer report, and the sensor agrees.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sdk/sensor_module_abi.h"
#include "tests/support/sim_page.h"

namespace {

using pages::PageKind;
using sim_e2e::SimControl;
using sim_e2e::SimPage;

constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};
// The log's text right after it is cleared; each Start expectation begins with it.
constexpr char kCleared[] = "Sorrel Technology Inc.\r\n";

// Both helpers call simulator controls through SimControl, typed with each control's signature.
// LedLit is true only when the control returns exactly 1.
void SetDeviceCount(int32_t n) { SimControl<void (*)(int32_t)>("halvard_sim_set_device_count")(n); }
bool LedLit() { return SimControl<int32_t (*)()>("halvard_sim_led_on")() == 1; }

TEST(SimCheckDevice, ExistAndStartQrvOnEveryPage) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(int(kind));
        SimPage p(kind);
        const pages::PageIds& ids = p.page->Ids();
        EXPECT_EQ(p.Run(ids.exist), "Device is found. \r\n");

        // Two simulated devices, with 1 typed into the setup field. HT420 reports only the count,
        // in its own wording.
        SetDeviceCount(2);
        p.Wnd().UserEdit(IDC_STEUP_VALUE, "1");
        const std::string expected = kind == PageKind::HT420
                                         ? std::string(kCleared) + "total device no.= 2\r\n "
                                         : std::string(kCleared) + "Total device count = 2\r\nSetected Device No= 1\r\n ";
        EXPECT_EQ(p.Run(ids.startQrv), expected);
        EXPECT_TRUE(p.boxes.boxes.empty());

        SetDeviceCount(0);
        // With no device the existence check fails, and Start then ends differently per page.
        EXPECT_TRUE(p.Run(ids.exist).starts_with("Device is NOT found. ErrorCode= "));
        const std::string noDevice = p.Run(ids.startQrv);
        if (kind != PageKind::HT420) {
            // The open fails, the count is 0, device 0 is chosen and the sensor refuses it.
            EXPECT_TRUE(noDevice.ends_with("Total device count = 0\r\nSetected Device No= 0\r\n"
                                           "QRVHT330SetMode() Command Fail! "))
                << noDevice;
            // The page writes the chosen device 0 back into the setup field, and the refused mode
            // call shows one box.
            EXPECT_EQ(p.Wnd().Get(IDC_STEUP_VALUE).text, "0");
            EXPECT_EQ(p.boxes.boxes.size(), 1u);
        } else {
            EXPECT_TRUE(noDevice.ends_with("total device no.= 0\r\n ")) << noDevice;
        }
    }
}

TEST(SimLed, SwitchBlinkQueryAndSelectOnEveryPage) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(int(kind));
        SimPage p(kind);
        // On and off write nothing to the log, so the simulator's LED state is what gets checked.
        EXPECT_EQ(p.Run(IDC_LED_ON), "");
        EXPECT_TRUE(LedLit());
        EXPECT_EQ(p.Run(IDC_LED_OFF), "");
        EXPECT_FALSE(LedLit());

        if (kind != PageKind::HT420) {
            EXPECT_EQ(p.Run(IDC_LED_BLINK), "LED Blinking\r\n");
            // An empty period makes the simulated sensor refuse the blink, which gives the hex
            // error line and the failure box.
            p.Wnd().UserEdit(IDC_BLINK_PERIOD, "");
            EXPECT_TRUE(p.Run(IDC_LED_BLINK).starts_with("LED:Error Code:  0x"));
            EXPECT_EQ(p.boxes.Texts(), std::vector<std::string>{"Operation fail."});
            // A selection change is made so the query that follows runs after it and must still
            // report enabled.
            p.Wnd().UserSelect(IDC_LED_SELECT, 1);
        }
        EXPECT_EQ(p.Run(IDC_IS_LED_ENABLE), "LED function is enabled\r\n");

        // Switching the query off in the simulator sends every page down its not-implemented path.
        SimControl<void (*)(int32_t)>("halvard_sim_set_led_query_implemented")(0);
        // The failure line, then the simulator's own words for the failure.
        const std::string notImplemented = p.Run(IDC_IS_LED_ENABLE);
        const std::string reason = "  reader: simulated sensor: not implemented (reason 120)\r\n";
        // Every page ends with its not-implemented line and then the simulator's reason line;
        // HT420's whole output is also checked exactly.
        EXPECT_TRUE(notImplemented.ends_with("the function is not implemented\r\n" + reason)) << notImplemented;
        if (kind == PageKind::HT420) {
            EXPECT_EQ(notImplemented, "LED:Error Code:  -301, the function is not implemented\r\n" + reason);
        }
        EXPECT_EQ(p.boxes.Texts(),
                  std::vector<std::string>{"IsLEDEnable function is not implemented in this version of SDK"});
    }
}

TEST(SimLed, HT420SoftwareBlinkSwitchesTheLedAndStops) {
    SimPage p(PageKind::HT420);
    p.Run(IDC_LED_OFF);
    p.Run(IDC_LED_BLINK);
    bool sawOn = false, sawOffAfterOn = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms for up to 10 s. sawOffAfterOn reads sawOn before this sample updates it,
    // so it needs a lit sample followed by a later dark one.
    while (!sawOffAfterOn && std::chrono::steady_clock::now() < deadline) {
        const bool lit = LedLit();
        sawOffAfterOn = sawOn && !lit;
        sawOn = sawOn || lit;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(sawOffAfterOn);
    // A second Blink click stops the worker.
    p.Run(IDC_LED_BLINK);
    EXPECT_FALSE(p.page->BlinkWorker().Running());
    // The LED must keep this state for the next 400 ms, so nothing switches it after the worker
    // stops.
    const bool settled = LedLit();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(LedLit(), settled) << "the LED keeps the state of the last call";
}

}  // namespace
