// The one process-wide display and its lock, shared by the imaging sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace imaging::detail {

struct DisplayState {
    std::mutex mutex;
    std::uint16_t width = 0;   // the size of the last set-up; kept across a release
    std::uint16_t height = 0;
    bool built = false;        // false: released, or never set up
    std::vector<std::uint8_t> rows;  // height rows of RowStride(width) bytes, bottom row first
};

DisplayState& State();

// Holds the display lock for a scope, unless this thread already holds it
// through a live DisplayPixels: then the caller runs under that lock.
class DisplayLock {
public:
    DisplayLock();
    // True when the lock belongs to an enclosing DisplayPixels of this thread.
    bool HeldByCaller() const { return !lock_.owns_lock(); }

private:
    std::unique_lock<std::mutex> lock_;
};

// True while this thread holds the lock through a DisplayPixels.
bool ThisThreadHoldsPixels();
// Marks this thread as holding the lock through a DisplayPixels.
void EnterPixelAccess();
void LeavePixelAccess();

// Reports a call that would pull the pixels from under this thread's own DisplayPixels.
void ReportRefusedWhileHeld(std::string_view operation);

}  // namespace imaging::detail
