// GetImage and Abort: the single-image capture loop on a worker thread.
#pragma once

namespace pages {
class CBasePage;
}

namespace capture {

void OnGetImage(pages::CBasePage& page);
void OnAbort(pages::CBasePage& page);

}  // namespace capture
