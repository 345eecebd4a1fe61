// A window of the control model shown with real widgets.
//
// The widgets are built from the window's template, placed by converting
// dialog units with the dialog font's metrics. Every change of the model is
// mirrored as it happens (WindowObserver); user input goes back to the model
// (clicks, text changes, check toggles, combo choices, the log's caret),
// which decides and runs the handlers. Each change of a widget's value is
// reported once, whatever caused it; changes the view makes to mirror the
// model are not reported back. The view holds no state of its own beyond
// what it shows.
#pragma once

#include <QFont>
#include <QWidget>
#include <map>

#include "platform/qt/dialog_units.h"
#include "platform/window.h"

namespace platform::qt {

class OutputLogView;

class DialogView : public QWidget, public WindowObserver {
    Q_OBJECT
public:
    explicit DialogView(Window& model, QWidget* parent = nullptr);
    ~DialogView() override;

    Window& Model() const { return model_; }
    const DialogUnits& Units() const { return units_; }
    // The widget that shows the control, or nullptr.
    QWidget* ControlWidget(int id) const;
    OutputLogView* LogWidget(int id) const;
    QSize sizeHint() const override;

    void OnTextReplaced(int id) override;
    void OnTextInserted(int id, std::size_t position, std::size_t removed, std::string_view inserted) override;
    void OnSelectionChanged(int id) override;
    void OnStateChanged(int id) override;

private:
    void BuildControls();
    void ConnectInput(int id, QWidget* widget);
    void OnEdited(int id, const QString& text);
    void OnToggled(int id, bool checked);
    void OnChosen(int id, int index);
    void ShowText(int id);
    void ShowState(int id);
    void ShowRadios();  // every radio of the window, as the model has them

    Window& model_;
    QFont font_;
    DialogUnits units_;
    std::map<int, QWidget*> widgets_;  // owned by this widget as their parent
    bool mirroring_ = false;            // the widgets are being set from the model
};

}  // namespace platform::qt
