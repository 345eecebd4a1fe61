// The start-up dialog: which sensor interface the main window opens on.
#pragma once

#include <functional>

#include "app/qt/template_dialog.h"

class CDeviceSelectDialog : public app::TemplateDialog {
    Q_OBJECT
public:
    CDeviceSelectDialog(platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
                        QWidget* parent = nullptr);

    // 0: HT420, 1: KV560; after OK the index of the checked radio, or -1 if none is.
    int Choice() const { return choice_; }
    void SetChoice(int choice) { choice_ = choice; }

    // Shows the dialog modally; IDOK or IDCANCEL. onShown runs once the dialog is up (tests drive it).
    int DoModal(const std::function<void(CDeviceSelectDialog&)>& onShown = {});

protected:
    void OnCommand(int id) override;

private:
    void OnInitDialog();
    void OnOK();

    int choice_ = 0;
};
