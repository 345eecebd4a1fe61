// Tab bars for screen readers and test tools: each tab is a page tab that
// says whether it is the chosen one (selected) and is chosen by its press
// action, and a change of the chosen tab is announced.
#pragma once

namespace platform::qt {

// Makes every tab bar created from now on accessible this way (once per process).
void InstallTabBarAccessibility();

}  // namespace platform::qt
