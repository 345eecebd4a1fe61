/*
 * Builds a modal dialog from a loaded dialog template: the platform::Window model, wired to
 * forward clicks to OnCommand, and a DialogView child that sets the dialog's fixed size.
 */
#include "app/qt/template_dialog.h"

#include "platform/qt/app_icon.h"
#include "platform/qt/latin1.h"
#include "resources/dialog_template.h"

namespace app {

TemplateDialog::TemplateDialog(int dialogId, platform::Dispatcher& dispatcher,
                               platform::MessageBoxPresenter& boxes, QWidget* parent)
    : QDialog(parent),
      model_(std::make_unique<platform::Window>(res::LoadDialog(dialogId), dispatcher, boxes)) {
    // Only Clicked notifications reach OnCommand; all others are ignored.
    model_->SetCommandHandler([this](int id, platform::Notification code) {
        if (code == platform::Notification::Clicked) OnCommand(id);
    });
    view_ = new platform::qt::DialogView(*model_, this);
    setWindowTitle(platform::qt::FromLatin1(model_->Template().caption));
    setWindowIcon(platform::qt::AppIcon());
    setFixedSize(view_->sizeHint());
    view_->setGeometry(rect());
}

// Members are destroyed before the QWidget base deletes the dialog's children, so without this
// delete model_ would go while the view still observed it.
TemplateDialog::~TemplateDialog() {
    // The view observes the model: it goes first.
    delete view_;
}

}  // namespace app
