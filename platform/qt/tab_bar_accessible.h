// Tab bars for screen readers and test tools: each tab is a page tab that
// says whether it is the chosen one (selected) and is chosen by its press
// action, and a change of the chosen tab is announced.
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace platform::qt {

// An accessibility factory (QAccessible::installFactory) for QTabBar.
QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object);

}  // namespace platform::qt
