// DeleteFile: remove the template file.
#pragma once

namespace pages {
class CBasePage;
}

namespace enrollment {

void OnDeleteFile(pages::CBasePage& page);

}  // namespace enrollment
