// The commands on the PBA store as a whole that do more than the plain frame.
#pragma once

#include "pages/base_page.h"

namespace pba {

void OnPbaStatus(pages::CBasePage& page);  // PBA_Status
void OnLogonTest(pages::CBasePage& page);  // LogonTest

}  // namespace pba
