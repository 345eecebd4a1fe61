/*
 * Runs a page's one-time sensor set-up, the model selection on every activation, and the teardown,
 * each as a fixed sequence of library calls and window updates on the page's state. Set-up goes on
 * after a failed sensor open: it logs the failure and shows it in a box, then still sizes the
 * image display, allocates the feature buffers and presets the fields.
 */
#include "pages/page_setup.h"

#include <array>
#include <cstring>
#include <limits>

#include "imaging/image_display.h"
#include "pages/base_page.h"
#include "platform/format.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_modes.h"

namespace pages {

namespace {

using platform::Format;

// Asks the library for the Attunement learning functions. The table's words
// are pointer-sized; its size word is the table's size in bytes.
void BindAttunementFunctions(CBasePage& page) {
    // The table goes out with its own size in bytes in word 0. Learn and estimate are taken from
    // words 3 and 4 only if the library left word 0 at least that size and word 1 at least 1;
    // otherwise they keep their earlier values.
    HalvardAttunementTable table{sizeof(HalvardAttunementTable), 0, 0, 0, 0};
    sdk::QueryAttunementTable(page.Sdk(), table);
    auto& state = page.State().attunement;
    if (table[0] >= sizeof(HalvardAttunementTable) && table[1] >= 1) {
        state.learn = reinterpret_cast<HalvardAttunementLearnFn>(table[3]);
        state.estimate = reinterpret_cast<HalvardAttunementEstimateFn>(table[4]);
    }
}

void LogVersion(CBasePage& page) {
    // A silent library shows version 0 . 0.
    const uint16_t version = sdk::Version(page.Sdk());
    // The low byte is printed first and the high byte second, each as a signed byte. For example,
    // 0x0302 shows "2 . 3", and a byte above 0x7F shows as a negative number.
    page.AppendLine(Format("SDK Version = %d . %d", static_cast<int8_t>(version & 0xFF),
                           static_cast<int8_t>(version >> 8)));
}

void OpenSensor(CBasePage& page) {
    const int32_t r = page.Sdk().SensorOpen();
    const sdk::Outcome open = page.Rules().Judge(r);
    if (open.ok) return;
    const std::string message =
        std::string(page.Traits().sensorName) + " Sensor is not found !!! ErrorCode= " + open.code;
    page.AppendLog(message);
    page.MessageBox(message);
}

void SizeImageDisplay(CBasePage& page) {
    // A page whose library gives no image size captures nothing.
    const sdk::ImageSize size = sdk::QueryImageSize(page.Sdk());
    auto& state = page.State();
    state.imageWidth = size.width;
    state.imageHeight = size.height;
    imaging::SetupImageDisplay(state.imageWidth, state.imageHeight);
}

void PresetFields(platform::Window& w) {
    w.SetDlgItemInt(IDC_STEUP_VALUE, 0);
    w.SetDlgItemText(IDC_USERNAME, "AAA");
    w.SetDlgItemText(IDC_PASSWORD, "7350");
    w.SetDlgItemInt(IDC_USERID, 0);
    w.SetDlgItemInt(IDC_FINGERID, 0);
    w.SetDlgItemInt(IDC_EFF_FINGER, 0);
    w.SetDlgItemInt(IDC_SECURITY_LEVEL, 0);
    w.SetDlgItemInt(IDC_BLINK_PERIOD, 2000);
    w.SetDlgItemInt(IDC_BLINK_TIME, 200);
}

}  // namespace

void PageSetUp(CBasePage& page) {
    page.State().record.Reset();
    if (page.Traits().hasAttunement) BindAttunementFunctions(page);
    sdk::SelectModel(page.Sdk(), page.Traits().modelNumber);
    LogVersion(page);
    page.AppendLog("Corvane Technology Inc.\r\n");
    OpenSensor(page);
    SizeImageDisplay(page);
    page.Wnd().LimitText(IDC_OUTPUT, 0);
    // Each set-up replaces any earlier buffers with fresh zero-filled ones under the store's lock.
    page.State().store.Allocate();
    PresetFields(page.Wnd());
    page.InvalidateAndUpdate();
}

void PageActivate(CBasePage& page) {
    // Every activation selects model 603, the model number of the KV560 pages, whichever page is
    // being activated.
    sdk::SelectModel(page.Sdk(), 603);
}

void PageTeardown(CBasePage& page) {
    page.Sdk().SensorAbort();
    page.Sdk().NavigationStop();
    imaging::ReleaseImageDisplay();
}

}  // namespace pages
