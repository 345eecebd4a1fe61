// The About box: icon, version, release date, OK.
#pragma once

#include "app/qt/template_dialog.h"

class CAboutDlg : public app::TemplateDialog {
    Q_OBJECT
public:
    CAboutDlg(platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes, QWidget* parent = nullptr);

protected:
    void OnCommand(int id) override;
};
