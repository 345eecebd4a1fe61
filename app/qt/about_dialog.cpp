/*
 * The About box reacts only to IDOK, which accepts it; other command ids are ignored.
 */
#include "app/qt/about_dialog.h"

#include "resources/resource_ids.h"

CAboutDlg::CAboutDlg(platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes, QWidget* parent)
    : TemplateDialog(IDD_ABOUTBOX, dispatcher, boxes, parent) {}

void CAboutDlg::OnCommand(int id) {
    if (id == IDOK) accept();
}
