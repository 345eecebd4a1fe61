// The finger record commands that do more than the plain frame.
#pragma once

#include "pages/base_page.h"

namespace pba {

void OnStoreFinger(pages::CBasePage& page);           // Store_Finger
void OnUpdateFinger(pages::CBasePage& page);          // UpdateFin
void OnGetFinger(pages::CBasePage& page);             // Get_Finger
void OnGetFingerTemplateNum(pages::CBasePage& page);  // GetFingerTemplateNum

}  // namespace pba
