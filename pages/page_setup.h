// A page's sensor set-up (once, when its window is created), activation (every
// time it becomes the current tab) and teardown (its window goes).
#pragma once

namespace pages {

class CBasePage;

void PageSetUp(CBasePage& page);
void PageActivate(CBasePage& page);
void PageTeardown(CBasePage& page);

}  // namespace pages
