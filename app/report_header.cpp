/*
 * Fills a page's report header from the sensor module's description, the devices it can capture
 * from, the page's dialog caption converted from Latin-1, the current time and the sensor's
 * verdict names.
 */
#include "app/report_header.h"

#include "capture/capture_session.h"
#include "pages/base_page.h"
#include "report/html.h"
#include "resources/dialog_template.h"
#include "sdk/device_list.h"

namespace app {

namespace {

std::string ModuleText(const HalvardSensorModule& module) {
    // A null or empty description gives a fixed phrase instead.
    return module.description != nullptr && *module.description != '\0' ? module.description
                                                                        : "a module without a description";
}

// The devices the module can capture from; a module that cannot list says so.
std::string DeviceText(const HalvardSensorModule& module) {
    const sdk::DeviceListing listing = sdk::ListDevices(module);
    // A module that cannot list its devices gives its error after a colon, when it reports one.
    // Listed devices that cannot capture are skipped.
    if (!listing.listed) return "not listed by the module" + (listing.error.empty() ? "" : ": " + listing.error);
    std::string text;
    for (const auto& device : listing.devices) {
        if (!device.canCapture) continue;
        if (!text.empty()) text += "; ";
        text += device.name + (device.driver.empty() ? "" : " (" + device.driver + ")");
    }
    return text.empty() ? "none that can capture" : text;
}

std::vector<std::string> VerdictNames() {
    std::vector<std::string> names;
    // Verdicts are numbered from 0 upward; the first number without a text ends the list.
    for (int32_t verdict = 0;; ++verdict) {
        const auto text = capture::VerdictText(verdict);
        if (!text) return names;
        // Trailing CR and LF are cut, so "Good\r\n" gives "Good". A text of only line breaks gives
        // an empty name, since npos plus one is 0.
        names.emplace_back(text->substr(0, text->find_last_not_of("\r\n") + 1));
    }
}

}  // namespace

report::ReportHeader ReportHeaderFor(pages::CBasePage& page) {
    const HalvardSensorModule& module = page.Sdk().Module();
    report::ReportHeader header;
    header.module = ModuleText(module);  // the module's own texts are UTF-8
    header.device = DeviceText(module);
    header.page = report::Latin1ToUtf8(res::LoadDialog(page.Traits().dialogId).caption);
    header.written = report::Clock::now();
    header.verdictNames = VerdictNames();
    return header;
}

}  // namespace app
