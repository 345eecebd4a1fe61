// Whether a GUI can start at all, asked before Qt is: without a display Qt
// aborts with a message that does not say what to do.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace app {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// A hint for the engineer when there is neither an X11 nor a Wayland display
// and no Qt platform was chosen; nothing when the GUI can start.
std::optional<std::string> MissingDisplayHint(const EnvironmentLookup& lookup);

}  // namespace app
