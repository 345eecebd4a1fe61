/*
 * Keeps (id, notification, handler) entries in the order they were added and runs the first one
 * that matches a notification of the page.
 */
#include "pages/command_table.h"

#include "pages/base_page.h"
#include "resources/resource_ids.h"

namespace pages {

void CommandTable::Add(int id, platform::Notification code, Handler handler) {
    entries_.push_back({id, code, std::move(handler)});
}

// The scan is linear, so when an (id, code) pair was added twice, only the earliest handler runs.
bool CommandTable::Dispatch(CBasePage& page, int id, platform::Notification code) const {
    for (const auto& e : entries_) {
        if (e.id == id && e.code == code) {
            e.handler(page);
            return true;
        }
    }
    return false;
}

void AddPageCommands(CommandTable& table, const PageTraits& traits) {
    table.OnClicked(traits.ids.clear, [](CBasePage& page) { page.OnClear(); });
    table.OnClicked(IDCANCEL, [](CBasePage& page) { page.OnExit(); });
}

}  // namespace pages
