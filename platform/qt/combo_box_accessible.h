// Combo boxes for screen readers and test tools: a combo box is named by its
// accessible name whatever item is chosen (the chosen item is its value),
// so "LED selection" stays "LED selection" after a choice.
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace platform::qt {

// An accessibility factory (QAccessible::installFactory) for QComboBox.
QAccessibleInterface* ComboBoxAccessibleFactory(const QString& className, QObject* object);

}  // namespace platform::qt
