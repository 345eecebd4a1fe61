// What the window offers screen readers and test tools beyond Qt's own
// accessibility of its widgets.
#pragma once

namespace platform::qt {

// Installs the accessibility of tab bars and combo boxes (once per process).
// Call it before the first window is built, so that every widget gets it.
void InstallAccessibility();

}  // namespace platform::qt
