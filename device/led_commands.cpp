/*
 * Handles a device page's LED commands. On and off call the library directly. Blink either toggles
 * the software blink thread or asks the library to blink with the period and time typed into the
 * dialog. The enable query reports the library's answer. Every judged result that fails is logged
 * as an error-code line with the module's text, and a message box is shown; when the query fails
 * for lack of the function, this is reported in the words of the page's result convention.
 */
#include "device/led_commands.h"

#include <string>
#include <string_view>

#include "device/led_blink_thread.h"
#include "device/led_mask.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_modes.h"

namespace device {

namespace {

using pages::CBasePage;

// How a library without the LED query answers, in each result convention:
// the failure reason and the note the page adds to the failure line.
struct NotImplementedAnswer {
    std::int32_t reason;
    std::string_view note;
};

constexpr NotImplementedAnswer kSignedNotImplemented{120, " the function is not implemented"};
constexpr NotImplementedAnswer kTranslatedNotImplemented{-301, ", the function is not implemented"};

// Signed pages expect reason 120 with a note that starts with a space, and every other convention
// expects -301 with a note that starts with a comma.
const NotImplementedAnswer& NotImplementedOf(const CBasePage& page) {
    return page.Rules().Convention() == sdk::ResultConvention::Signed ? kSignedNotImplemented
                                                                        : kTranslatedNotImplemented;
}

constexpr std::string_view kErrorPrefix = "LED:Error Code:  ";
constexpr std::string_view kOperationFail = "Operation fail.";

void BlinkInLibrary(CBasePage& page) {
    platform::Window& wnd = page.Wnd();
    wnd.UpdateWindow();
    const unsigned period = wnd.GetDlgItemInt(IDC_BLINK_PERIOD);
    const unsigned time = wnd.GetDlgItemInt(IDC_BLINK_TIME);
    // The library takes the checkbox as a plain 1 or 0.
    const std::int32_t onAfter = wnd.IsDlgButtonChecked(IDC_LED_ON_AFTER_BLINK) != 0 ? 1 : 0;
    const sdk::Outcome blink = page.Rules().Judge(
        sdk::CallByte(page.Sdk(), [&] { return page.Sdk().LedBlink(period, time, onAfter); }));
    if (blink.ok) {
        page.AppendLine("LED Blinking");
        return;
    }
    page.AppendFailure(std::string(kErrorPrefix) + blink.code + "\r\n", blink.failureText);
    page.MessageBox(kOperationFail);
}

}  // namespace

void OnLedOn(CBasePage& page) { page.Sdk().LedSet(1); }

void OnLedOff(CBasePage& page) { page.Sdk().LedSet(0); }

void OnLedBlink(CBasePage& page) {
    if (page.Traits().led.blinksInSoftware)
        ToggleSoftwareBlink(page);
    else
        BlinkInLibrary(page);
}

void OnIsLedEnable(CBasePage& page) {
    std::int32_t enabled = 0;
    const sdk::Outcome query = page.Rules().Judge(page.Sdk().IsLEDEnable(&enabled));
    if (query.ok) {
        page.AppendLine(enabled != 0 ? "LED function is enabled" : "LED function is not enabled");
        return;
    }
    const NotImplementedAnswer& notImplemented = NotImplementedOf(page);
    // Only the reason that this convention uses for a missing function gets the note and its own
    // message box; any other failure gets the generic line and "Operation fail.".
    if (query.reason == notImplemented.reason) {
        page.AppendFailure(std::string(kErrorPrefix) + query.code + std::string(notImplemented.note) + "\r\n",
                           query.failureText);
        page.MessageBox("IsLEDEnable function is not implemented in this version of SDK");
        return;
    }
    page.AppendFailure(std::string(kErrorPrefix) + query.code + "\r\n", query.failureText);
    page.MessageBox(kOperationFail);
}

void OnLedSelectionChange(CBasePage& page) {
    platform::Window& wnd = page.Wnd();
    int item = wnd.GetCurSel(IDC_LED_SELECT);
    // A negative index means nothing is chosen; the first item is selected and used, so the mask
    // becomes 0x30.
    if (item < 0) {
        wnd.SetCurSel(IDC_LED_SELECT, 0);
        item = 0;
    }
    const auto mask = LedMaskOf(item);
    // An index past the three known items leaves the library's mask unchanged.
    if (!mask) return;
    sdk::SetLedMask(page.Sdk(), *mask);
}

}  // namespace device
