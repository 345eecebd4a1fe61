#include "device/device_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "pages/base_page.h"
#include "platform/format.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_modes.h"

namespace device {

namespace {

using pages::CBasePage;

const pages::QrvTraits& BehaviourOf(const CBasePage& page) { return page.Traits().qrv; }

constexpr std::string_view kCommandFail = "QRVHT330SetMode() Command Fail!";

// An open counts as done for any translated value of at least 1 on the HT420
// page, for any non-negative result on the others.
bool Opened(const CBasePage& page, const sdk::Outcome& outcome) {
    if (page.Rules().Convention() == sdk::ResultConvention::Translated) return outcome.reason >= 1;
    return outcome.ok;
}

// Logs an open failure without line end (the next line follows it directly,
// unless the module's reason takes the next line) and, where the page does
// so, shows it in a message box too.
void ReportOpenFailure(CBasePage& page, const std::string& message, const std::string& moduleText) {
    page.AppendFailure(message, moduleText);
    if (BehaviourOf(page).boxesOpenFailure) page.MessageBox(message);
}

void OpenSensor(CBasePage& page) {
    const sdk::Outcome open = page.Rules().Judge(page.Sdk().SensorOpen());
    if (Opened(page, open)) return;
    ReportOpenFailure(page, std::string(page.Traits().sensorName) + " Sensor is not found !!! ErrorCode= " + open.code,
                      open.failureText);
}

// The device number from Steup_Value; a number outside 0 .. count-1 becomes 0,
// written back so that the field shows the device actually used.
int32_t ChosenDevice(CBasePage& page, int32_t count) {
    const auto device = static_cast<int32_t>(page.Wnd().GetDlgItemInt(IDC_STEUP_VALUE));
    if (device >= 0 && device < count) return device;
    page.Wnd().SetDlgItemInt(IDC_STEUP_VALUE, 0);
    return 0;
}

void ReopenChosenDevice(CBasePage& page, int32_t count) {
    int32_t device = ChosenDevice(page, count);
    page.AppendLog(platform::Format("Setected Device No= %d\r\n", device));
    if (!sdk::SelectDevice(page.Sdk(), device)) {
        page.AppendFailure(kCommandFail, page.Sdk().LastErrorText());
        return;
    }
    const sdk::Outcome open = page.Rules().Judge(page.Sdk().SensorOpen());
    if (Opened(page, open)) return;
    ReportOpenFailure(page, "Open " + std::string(page.Traits().sensorName) + " Sensor failed !!! ErrorCode= " + open.code,
                      open.failureText);
}

}  // namespace

void OnExist(CBasePage& page) {
    const sdk::Outcome present = page.Rules().Judge(page.Sdk().DevicePresent());
    if (present.ok)
        page.AppendLine("Device is found. ");
    else
        page.AppendFailure("Device is NOT found. ErrorCode= " + present.code + "\r\n", present.failureText);
}

void OnStartQrv(CBasePage& page) {
    page.OnClear();
    OpenSensor(page);
    // A failed count query stops here on every page: a count line would show a
    // count the library never delivered.
    const std::optional<int32_t> count = sdk::DeviceCount(page.Sdk());
    if (!count) {
        page.AppendFailure(kCommandFail, page.Sdk().LastErrorText());
        return;
    }
    const pages::QrvTraits& behaviour = BehaviourOf(page);
    page.AppendLog(platform::Format(behaviour.countLine, *count));
    if (behaviour.reopensChosenDevice) ReopenChosenDevice(page, *count);
}

}  // namespace device
