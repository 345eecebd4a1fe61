/*
 * Returns nothing as soon as any one of the three variables is set and non-empty; only when all
 * three are unset or empty does it return the hint.
 */
#include "app/display_check.h"

namespace app {

std::optional<std::string> MissingDisplayHint(const EnvironmentLookup& lookup) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return std::nullopt;
    }
    return std::string(
        "halvard: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "Run it on a desktop session, under a virtual X server (xvfb-run -a halvard), or without\n"
        "any screen with QT_QPA_PLATFORM=offscreen.\n");
}

}  // namespace app
