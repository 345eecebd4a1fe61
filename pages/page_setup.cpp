#include "pages/page_setup.h"

#include <array>
#include <cstring>
#include <limits>

#include "imaging/image_display.h"
#include "pages/base_page.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace pages {

namespace {

using platform::Format;

void SelectModel(CBasePage& page, int32_t& first, int32_t model) {
    first = 1;
    page.Sdk().QRVHT330SetMode(sdk::mode::kModelOrTranslate, &first, &model);
}

// Asks the library for the Attunement learning functions. The table's words
// are pointer-sized; its size word is the table's size in bytes.
void BindAttunementFunctions(CBasePage& page) {
    int32_t first = 1;
    HalvardAttunementTable table{sizeof(HalvardAttunementTable), 0, 0, 0, 0};
    page.Sdk().QRVHT330SetMode(sdk::mode::kAttunementTable, &first, table);
    auto& state = page.State().attunement;
    if (table[0] >= sizeof(HalvardAttunementTable) && table[1] >= 1) {
        state.learn = reinterpret_cast<HalvardAttunementLearnFn>(table[3]);
        state.estimate = reinterpret_cast<HalvardAttunementEstimateFn>(table[4]);
    }
}

void LogVersion(CBasePage& page, int32_t& first) {
    // Zero unless the library answers, so a silent library shows version 0 . 0.
    uint16_t version = 0;
    page.Sdk().QRVHT330SetMode(sdk::mode::kVersion, &first, &version);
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
    int32_t query = 3;
    // Zero unless the library answers: a page with no image size captures nothing.
    std::array<uint8_t, 4> size{};
    page.Sdk().QRVHT330SetMode(sdk::mode::kImage, &query, size.data());
    auto& state = page.State();
    state.imageWidth = static_cast<uint16_t>(size[0] | (size[1] << 8));
    state.imageHeight = static_cast<uint16_t>(size[2] | (size[3] << 8));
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
    if (page.Traits().hasAttunement) BindAttunementFunctions(page);
    int32_t first = 1;
    SelectModel(page, first, page.Traits().modelNumber);
    LogVersion(page, first);
    page.AppendLog("Corvane Technology Inc.\r\n");
    OpenSensor(page);
    SizeImageDisplay(page);
    page.Wnd().LimitText(IDC_OUTPUT, 0);
    page.State().store.Allocate();
    PresetFields(page.Wnd());
    page.InvalidateAndUpdate();
}

void PageActivate(CBasePage& page) {
    int32_t first = 1;
    SelectModel(page, first, 603);
}

void PageTeardown(CBasePage& page) {
    page.Sdk().SensorAbort();
    page.Sdk().NavigationStop();
    imaging::ReleaseImageDisplay();
}

}  // namespace pages
