#include "device/device_commands.h"

#include "device/device_check.h"
#include "device/led_commands.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"

namespace device {

void AddDeviceCommands(pages::CommandTable& table, const pages::PageTraits& traits) {
    table.OnClicked(traits.ids.exist, OnExist);
    table.OnClicked(traits.ids.startQrv, OnStartQrv);
    table.OnClicked(IDC_LED_ON, OnLedOn);
    table.OnClicked(IDC_LED_OFF, OnLedOff);
    table.OnClicked(IDC_LED_BLINK, OnLedBlink);
    table.OnClicked(IDC_IS_LED_ENABLE, OnIsLedEnable);
    // A page without the LED selection (HT420) has it disabled, empty and without handler.
    if (traits.led.hasSelection)
        table.Add(IDC_LED_SELECT, platform::Notification::SelChange, OnLedSelectionChange);
}

}  // namespace device
