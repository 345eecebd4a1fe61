/*
 * Maps the start-up dialog's two radio buttons to a choice index: DoModal checks the radio for the
 * current choice and runs the dialog, and OK reads back whichever radio is checked.
 */
#include "app/qt/device_select_dialog.h"

#include <QTimer>
#include <algorithm>

#include "resources/resource_ids.h"

CDeviceSelectDialog::CDeviceSelectDialog(platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
                                         QWidget* parent)
    : TemplateDialog(IDD_DEVICE_SELECT, dispatcher, boxes, parent) {}

int CDeviceSelectDialog::DoModal(const std::function<void(CDeviceSelectDialog&)>& onShown) {
    OnInitDialog();
    // The zero-delay timer fires inside exec's event loop, after the dialog is up.
    if (onShown) QTimer::singleShot(0, this, [this, onShown] { onShown(*this); });
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDeviceSelectDialog::OnInitDialog() {
    // The clamp means that a SetChoice outside 0-1 still checks one of the two radios.
    choice_ = std::clamp(choice_, 0, 1);
    Model().CheckDlgButton(IDC_RADIO_HT420 + choice_, 1);
}

void CDeviceSelectDialog::OnOK() {
    choice_ = -1;
    for (int id : {IDC_RADIO_HT420, IDC_RADIO_KV560}) {
        if (Model().IsDlgButtonChecked(id) == 1) {
            // The index is the id's offset from the HT420 radio; it stays -1 if no radio is
            // checked.
            choice_ = id - IDC_RADIO_HT420;
            break;
        }
    }
    accept();
}

void CDeviceSelectDialog::OnCommand(int id) {
    if (id == IDOK) OnOK();
    else if (id == IDCANCEL) reject();
}
