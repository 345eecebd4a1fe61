// What a page's session report says about where it comes from: the sensor
// module, the device, the page, and the sensor's names for its verdicts.
#pragma once

#include "report/session_report.h"

namespace pages {
class CBasePage;
}

namespace app {

report::ReportHeader ReportHeaderFor(pages::CBasePage& page);

}  // namespace app
