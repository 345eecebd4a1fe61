// GetImage3: the three-capture enrollment loop on a worker thread.
#pragma once

namespace pages {
class CBasePage;
}

namespace enrollment {

void OnGetImage3(pages::CBasePage& page);

}  // namespace enrollment
