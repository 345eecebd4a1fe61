/*
 * Gives QComboBox an accessibility interface. Its name is the accessible name, or the current item
 * when that is empty, and its value is always the current item. The popup list view is its single
 * child, and it reports itself expanded while that view is visible.
 */
#include "platform/qt/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace platform::qt {

namespace {

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Combo()->currentText();
        if (kind == QAccessible::Name) {
            const QString name = Combo()->accessibleName();
            return name.isEmpty() ? Combo()->currentText() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    // The one child is the list the items are chosen from.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Combo()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // Both actions toggle the popup: a shown list is hidden, a hidden one is shown. Any other
    // action name goes to the base class.
    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
        } else if (Combo()->view()->isVisible()) {
            Combo()->hidePopup();
        } else {
            Combo()->showPopup();
        }
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

}  // namespace

QAccessibleInterface* ComboBoxAccessibleFactory(const QString& className, QObject* object) {
    // Returning null leaves other class names to other factories and to Qt's own interfaces.
    if (className != QLatin1String("QComboBox")) return nullptr;
    auto* combo = qobject_cast<QComboBox*>(object);
    return combo != nullptr ? new ComboBoxAccessible(combo) : nullptr;
}

}  // namespace platform::qt
