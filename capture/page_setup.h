// A page's sensor set-up (once, when its window is created), activation (every
// time it becomes the current tab) and teardown (its window goes).
#pragma once

namespace pages {
class CBasePage;
}

namespace capture {

void PageSetUp(pages::CBasePage& page);
void PageActivate(pages::CBasePage& page);
void PageTeardown(pages::CBasePage& page);

}  // namespace capture
