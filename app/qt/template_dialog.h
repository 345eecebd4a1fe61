// A modal dialog built from a dialog template: its control model and the
// widgets that show it. Subclasses react to the model's commands.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/qt/dialog_view.h"
#include "platform/window.h"

namespace app {

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(int dialogId, platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
                   QWidget* parent);
    ~TemplateDialog() override;

    platform::Window& Model() { return *model_; }
    platform::qt::DialogView& View() { return *view_; }

protected:
    // A button of the dialog was pressed (after the model's own handling).
    virtual void OnCommand(int id) = 0;

private:
    std::unique_ptr<platform::Window> model_;
    platform::qt::DialogView* view_;  // owned by this dialog as its child
};

}  // namespace app
