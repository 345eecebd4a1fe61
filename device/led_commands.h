// LED control: on, off, blink, the LED function query and the LED selection.
#pragma once

namespace pages {
class CBasePage;
}

namespace device {

void OnLedOn(pages::CBasePage& page);
void OnLedOff(pages::CBasePage& page);
// The library's blink on the KV560 pages, the software blink thread on the HT420 page.
void OnLedBlink(pages::CBasePage& page);
void OnIsLedEnable(pages::CBasePage& page);
// A new choice in the LED selection combo box (KV560 pages).
void OnLedSelectionChange(pages::CBasePage& page);

}  // namespace device
