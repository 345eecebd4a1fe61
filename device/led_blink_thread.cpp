#include "device/led_blink_thread.h"

#include <array>
#include <cstdint>

#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_modes.h"

namespace device {

namespace {
constexpr std::int32_t kLedStateHoldMs = 250;
}

void RunBlinkThread(const sdk::SensorLibrary& library, const std::atomic<int>& run) {
    if (run.load() == 0) return;
    bool on = false;
    do {
        on = !on;
        // Fresh arguments for every call, whatever the library left in them.
        sdk::SetLedState(library, on, kLedStateHoldMs);
    } while (run.load() != 0);
}

void ToggleSoftwareBlink(pages::CBasePage& page) {
    platform::Window& wnd = page.Wnd();
    wnd.EnableWindow(IDC_LED_BLINK, false);
    std::atomic<int>& run = page.BlinkRunFlag();
    if (page.BlinkWorker().Running()) {
        // Waits until the library call in progress returns.
        run.store(0);
        page.BlinkWorker().Join();
    } else {
        run.store(1);
        const sdk::SensorLibrary& library = page.Sdk();
        page.BlinkWorker().TryStart([&library, &run] { RunBlinkThread(library, run); });
    }
    wnd.EnableWindow(IDC_LED_BLINK, true);
}

}  // namespace device
