// Identify: match the last capture against every record of the template file.
#pragma once

namespace pages {
class CBasePage;
}

namespace enrollment {

void OnIdentify(pages::CBasePage& page);

}  // namespace enrollment
