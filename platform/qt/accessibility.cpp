/*
 * Registers the tab bar and combo box accessibility factories with Qt; the function-local static
 * runs the registration only on the first call.
 */
#include "platform/qt/accessibility.h"

#include <QAccessible>

#include "platform/qt/combo_box_accessible.h"
#include "platform/qt/tab_bar_accessible.h"

namespace platform::qt {

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(TabBarAccessibleFactory);
        QAccessible::installFactory(ComboBoxAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform::qt
