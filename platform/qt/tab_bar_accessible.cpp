/*
 * Gives each tab of a QTabBar its own accessibility object, so a screen reader can list, name,
 * locate and press the tabs. TabBarAccessibleFactory answers only for a QTabBar and creates a
 * TabBarAccessible for it. That interface builds TabAccessible children lazily, registers them
 * with Qt's accessibility cache and keeps their ids by index in tabs_. Each TabAccessible reads
 * everything live from the bar through a guarded pointer, so it turns invalid once the bar or its
 * index is gone. The bar's interface also listens to currentChanged and raises state-change events
 * for the tab left and the tab chosen.
 */
#include "platform/qt/tab_bar_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QWindow>
#include <map>

#include "platform/qt/control_widgets.h"

namespace platform::qt {

namespace {

// One tab of a bar. It has no object of its own: the bar's interface creates
// and registers it, and deletes it with itself.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // A tab is valid only while the bar exists and has more than index_ tabs: index 3 turns
    // invalid when the bar shrinks to 3 tabs.
    bool isValid() const override { return bar_ != nullptr && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    // The parent is looked up through Qt for the bar each time rather than stored.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        // The name is the tab text passed through StripMnemonic and the description is the tab's
        // tool tip; any other kind of text is empty.
        if (kind == QAccessible::Name) return StripMnemonic(bar_->tabText(index_));
        if (kind == QAccessible::Description) return bar_->tabToolTip(index_);
        return {};
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = bar_->tabRect(index_);
        // tabRect is in the bar's coordinates; only its top-left corner needs mapping, because
        // accessible rectangles are in screen coordinates.
        return {bar_->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool chosen = bar_->currentIndex() == index_;
        state.selectable = true;
        state.selected = chosen;
        state.focusable = true;
        // Focus is reported only for the current tab, and only while the bar itself has keyboard
        // focus.
        state.focused = chosen && bar_->hasFocus();
        state.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
        state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        // A tab counts as offscreen when its rectangle lies outside the bar's own area.
        state.offscreen = !bar_->rect().intersects(bar_->tabRect(index_));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        // Pressing a disabled tab, or one that has gone, does nothing.
        if (name == pressAction() && isValid() && bar_->isTabEnabled(index_)) bar_->setCurrentIndex(index_);
    }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

class TabBarAccessible : public QAccessibleWidget {
public:
    // chosen_ starts at the current index, so the first change can announce the tab being left.
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList), chosen_(bar->currentIndex()) {
        changed_ = QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) { AnnounceChoice(index); });
    }
    ~TabBarAccessible() override {
        QObject::disconnect(changed_);
        // The tab interfaces belong to the cache, so they are deleted through it by id.
        for (const auto& [index, id] : tabs_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Bar()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Bar()->count()) return nullptr;
        // A cached id is reused, so repeated calls for one index return the same interface.
        if (const auto it = tabs_.find(index); it != tabs_.end()) return QAccessible::accessibleInterface(it->second);
        auto* tab = new TabAccessible(Bar(), index);  // owned by the accessibility cache from here
        // tabs_ is mutable because children are created inside the const child().
        tabs_[index] = QAccessible::registerAccessibleInterface(tab);
        return tab;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only tabs already created are searched; an interface not found yields -1.
        for (const auto& [index, id] : tabs_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* tab = child(i); tab != nullptr && tab->rect().contains(x, y)) return tab;
        return nullptr;
    }

private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    // Tells the screen reader that the tab left and the tab chosen changed their selected state.
    void AnnounceChoice(int index) {
        QAccessible::State selection;
        selection.selected = true;
        // Both the old and the new tab get a selected-state event; an index of -1, as on an empty
        // bar, makes child() return null and that one is skipped.
        for (int changed : {chosen_, index}) {
            if (QAccessibleInterface* tab = child(changed)) {
                QAccessibleStateChangeEvent event(tab, selection);
                QAccessible::updateAccessibility(&event);
            }
        }
        chosen_ = index;
    }

    mutable std::map<int, QAccessible::Id> tabs_;
    int chosen_;
    QMetaObject::Connection changed_;
};

}  // namespace

QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object) {
    // Returns null for any other class name, and for an object that is not a QTabBar.
    if (className != QLatin1String("QTabBar")) return nullptr;
    auto* bar = qobject_cast<QTabBar*>(object);
    return bar != nullptr ? new TabBarAccessible(bar) : nullptr;
}

}  // namespace platform::qt
