// Enroll (store the enrolled template under the user name) and the user name entry rule.
#pragma once

namespace pages {
class CBasePage;
}

namespace enrollment {

void OnEnroll(pages::CBasePage& page);
void OnUserNameChanged(pages::CBasePage& page);

}  // namespace enrollment
