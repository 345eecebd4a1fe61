#include "platform/qt/dialog_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "platform/qt/control_widgets.h"
#include "platform/qt/latin1.h"
#include "platform/qt/output_log_view.h"

namespace platform::qt {

namespace {
bool IsLog(const res::ControlTemplate& control) {
    return control.kind == res::ControlKind::Edit && (control.style & res::kMultiline) != 0;
}
}  // namespace

DialogView::DialogView(Window& model, QWidget* parent)
    : QWidget(parent), model_(model), font_(DialogFont(model.Template())), units_(DialogUnits::Of(font_)) {
    setFont(font_);
    setAccessibleName(FromLatin1(model.Template().caption));
    BuildControls();
    model_.AddObserver(this);
}

DialogView::~DialogView() { model_.RemoveObserver(this); }

QSize DialogView::sizeHint() const {
    const res::Rect& size = model_.Template().size;
    return {units_.X(size.width), units_.Y(size.height)};
}

QWidget* DialogView::ControlWidget(int id) const {
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

OutputLogView* DialogView::LogWidget(int id) const { return qobject_cast<OutputLogView*>(ControlWidget(id)); }

void DialogView::BuildControls() {
    const res::DialogTemplate& templ = model_.Template();
    std::vector<QWidget*> groupBoxes;
    std::map<const res::ControlTemplate*, QWidget*> built;
    for (const auto& control : templ.controls) {
        QWidget* widget = nullptr;
        if (IsLog(control)) {
            auto* log = new OutputLogView(model_, control.id, this);
            log->setGeometry(units_.ToPixels(control.position));
            log->setVerticalScrollBarPolicy((control.style & res::kVScroll) != 0 ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAsNeeded);
            log->setObjectName(QStringLiteral("control_%1").arg(control.id));
            log->setAccessibleName(QStringLiteral("Output log"));
            widget = log;
        } else {
            widget = CreateControlWidget(control, units_, this);
            widget->setAccessibleName(AccessibleNameOf(templ, control));
        }
        built[&control] = widget;
        if (control.kind == res::ControlKind::GroupBox) groupBoxes.push_back(widget);
        if (control.id >= 0 && model_.Has(control.id)) {
            widgets_[control.id] = widget;
            ConnectInput(control.id, widget);
        } else {
            widget->setVisible((control.style & res::kHidden) == 0);
            widget->setEnabled((control.style & res::kDisabled) == 0);
        }
    }
    // Group boxes frame their members: they lie beneath every other control.
    for (QWidget* group : groupBoxes) group->lower();
    // Labels name their controls for keyboard users and screen readers.
    for (const auto& control : templ.controls) {
        if (control.kind != res::ControlKind::Label || control.labelFor < 0) continue;
        auto* label = qobject_cast<QLabel*>(built[&control]);
        QWidget* named = ControlWidget(control.labelFor);
        if (named == nullptr) continue;
        if (label != nullptr) label->setBuddy(named);
    }
    for (const auto& [id, widget] : widgets_) {
        ShowText(id);
        ShowState(id);
    }
}

void DialogView::ConnectInput(int id, QWidget* widget) {
    // Every change of a value is reported from the widget's change signal, so
    // typing, paste, undo, drag and drop, the keyboard and the accessibility
    // interface all reach the model the same way, once. A change the view
    // made itself to mirror the model is not reported back.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
        connect(button, &QAbstractButton::toggled, this, [this, id](bool checked) { OnToggled(id, checked); });
    } else if (auto* push = qobject_cast<QAbstractButton*>(widget)) {
        connect(push, &QAbstractButton::clicked, this, [this, id] { model_.UserClick(id); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textChanged, this, [this, id](const QString& text) { OnEdited(id, text); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int index) { OnChosen(id, index); });
    }
}

void DialogView::OnToggled(int id, bool checked) {
    if (mirroring_ || (model_.Get(id).checked != 0) == checked) return;
    // A radio of an automatic group is unchecked because another one was
    // checked: that one reports, and the model clears the others itself.
    const bool radio = qobject_cast<QRadioButton*>(ControlWidget(id)) != nullptr;
    if (radio && !checked) return;
    model_.UserClick(id);
    // The model decides: a refused toggle (disabled in the model) springs
    // back, and a radio's group shows again which radio the model checked.
    if (!model_.Has(id) || widgets_.count(id) == 0) return;
    if (radio) ShowRadios();
    else ShowState(id);
}

void DialogView::ShowRadios() {
    for (const auto& [otherId, other] : widgets_)
        if (qobject_cast<QRadioButton*>(other)) ShowState(otherId);
}

void DialogView::OnChosen(int id, int index) {
    if (mirroring_ || model_.Get(id).currentSelection == index) return;
    model_.UserSelect(id, index);
    if (model_.Has(id) && widgets_.count(id) != 0) ShowState(id);
}

void DialogView::OnEdited(int id, const QString& text) {
    if (mirroring_) return;
    const QString modelText = FromLatin1(model_.Get(id).text);
    if (text == modelText) return;
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(id));
    std::string latin1;
    if (ToLatin1(text, latin1) && model_.UserEdit(id, latin1)) return;
    // Refused (a character the field does not take): back to the model's text,
    // the caret where the refused character would have gone.
    QApplication::beep();
    const int caret = edit->cursorPosition();
    const QScopedValueRollback<bool> mirroring(mirroring_, true);
    edit->setText(modelText);
    edit->setCursorPosition(std::max(0, caret - int(text.size() - modelText.size())));
}

void DialogView::ShowText(int id) {
    const QScopedValueRollback<bool> mirroring(mirroring_, true);
    QWidget* widget = ControlWidget(id);
    const Control& control = model_.Get(id);
    if (auto* log = qobject_cast<OutputLogView*>(widget)) {
        log->ShowWholeText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QString text = FromLatin1(control.text);
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(int(std::min(control.selectionEnd, control.text.size())));
        }
    } else if (widget != nullptr) {
        SetCaption(widget, *control.templ, FromLatin1(control.text));
        // A button is named by its caption, also after the page changed it.
        if (qobject_cast<QAbstractButton*>(widget)) widget->setAccessibleName(StripMnemonic(FromLatin1(control.text)));
    }
}

void DialogView::ShowState(int id) {
    QWidget* widget = ControlWidget(id);
    if (widget == nullptr) return;
    const QScopedValueRollback<bool> mirroring(mirroring_, true);
    const Control& control = model_.Get(id);
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        // An automatic group refuses to uncheck its checked radio, but the
        // model may have none checked: it is shown as it is.
        radio->setAutoExclusive(false);
        radio->setChecked(control.checked != 0);
        radio->setAutoExclusive(true);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
        button->setChecked(control.checked != 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (const auto& item : control.items) items << FromLatin1(item);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        if (items != shown) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentIndex(control.currentSelection);
    }
}

void DialogView::OnTextReplaced(int id) {
    if (widgets_.count(id) != 0) ShowText(id);
}

void DialogView::OnTextInserted(int id, std::size_t position, std::size_t removed, std::string_view inserted) {
    if (auto* log = LogWidget(id)) log->ShowInsertion(position, removed, inserted);
    else if (widgets_.count(id) != 0) ShowText(id);
}

void DialogView::OnSelectionChanged(int id) {
    if (auto* log = LogWidget(id)) {
        log->ShowSelection();
    } else if (auto* edit = qobject_cast<QLineEdit*>(ControlWidget(id))) {
        const Control& control = model_.Get(id);
        edit->setSelection(int(control.selectionStart), int(control.selectionEnd) - int(control.selectionStart));
    }
}

void DialogView::OnStateChanged(int id) {
    if (qobject_cast<QRadioButton*>(ControlWidget(id))) ShowRadios();
    else ShowState(id);
}

}  // namespace platform::qt
