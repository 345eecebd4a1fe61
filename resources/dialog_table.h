// The dialog templates of the application, one accessor per dialog; LoadDialog
// dispatches to them by resource id.
#pragma once

#include "resources/dialog_template.h"

namespace res::detail {

const DialogTemplate& DeviceSelectDialog();
const DialogTemplate& AboutDialog();
const DialogTemplate& Kv560PageDialog();
const DialogTemplate& Ht420PageDialog();
const DialogTemplate& AttunementPageDialog();

}  // namespace res::detail
