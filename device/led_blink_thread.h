// The HT420 page blinks the LED in software: a thread of the page switches it
// on and off with control code 991 until the page clears the run flag.
#pragma once

#include <atomic>

#include "sdk/sensor_library.h"

namespace pages {
class CBasePage;
}

namespace device {

// The thread's body. Ends at once if run is 0 on entry; otherwise sets the LED
// on, off, on ... one library call after the other, and ends after the first
// call that finds run at 0, leaving the LED as that call set it. The library
// call sets the pace; the thread touches nothing of the page, so the GUI thread
// can wait for it.
void RunBlinkThread(const sdk::SensorLibrary& library, const std::atomic<int>& run);

// The LEDBlink button of the HT420 page: starts the blink thread, or stops it
// and waits for its end. The button is disabled meanwhile.
void ToggleSoftwareBlink(pages::CBasePage& page);

}  // namespace device
