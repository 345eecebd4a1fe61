// LoadDialog: the dialog template for a resource id.
#include <cstdio>
#include <cstdlib>

#include "resources/dialog_table.h"
#include "resources/resource_ids.h"

namespace res {

const DialogTemplate& LoadDialog(int dialogId) {
    switch (dialogId) {
        case IDD_DEVICE_SELECT: return detail::DeviceSelectDialog();
        case IDD_ABOUTBOX: return detail::AboutDialog();
        case IDD_KV560_PAGE: return detail::Kv560PageDialog();
        case IDD_HT420_PAGE: return detail::Ht420PageDialog();
        case IDD_KV560L_PAGE: return detail::AttunementPageDialog();
        default: break;
    }
    // Every caller names a dialog that is built in: an unknown id is a programming error.
    std::fprintf(stderr, "LoadDialog: no dialog template with id %d\n", dialogId);
    std::abort();
}

}  // namespace res
