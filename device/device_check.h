// The "Check Device" group: presence check and re-open of a chosen device.
#pragma once

namespace pages {
class CBasePage;
}

namespace device {

// Asks the library whether the sensor is present and logs the answer.
void OnExist(pages::CBasePage& page);
// Clears the log, opens the sensor, logs how many sensors are attached and,
// on the KV560 pages, re-opens the one whose number stands in Steup_Value.
void OnStartQrv(pages::CBasePage& page);

}  // namespace device
