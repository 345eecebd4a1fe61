#include "imaging/display_state.h"

#include <cstdio>
#include <string>

namespace imaging::detail {
namespace {

// How many DisplayPixels this thread holds (the lock is taken by the first).
thread_local int tPixelAccessDepth = 0;

}  // namespace

DisplayState& State() {
    static DisplayState state;
    return state;
}

DisplayLock::DisplayLock() {
    if (!ThisThreadHoldsPixels()) lock_ = std::unique_lock(State().mutex);
}

bool ThisThreadHoldsPixels() { return tPixelAccessDepth > 0; }

void EnterPixelAccess() { ++tPixelAccessDepth; }
void LeavePixelAccess() { --tPixelAccessDepth; }

void ReportRefusedWhileHeld(std::string_view operation) {
    const std::string text(operation);
    std::fprintf(stderr, "imaging: %s refused: this thread still holds the display pixels\n", text.c_str());
}

}  // namespace imaging::detail
