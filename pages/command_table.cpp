#include "pages/command_table.h"

#include "capture/capture_commands.h"
#include "device/device_commands.h"
#include "enrollment/enrollment_commands.h"
#include "navigation/navigation_commands.h"
#include "pages/base_page.h"
#include "pba/pba_commands.h"
#include "resources/resource_ids.h"

namespace pages {

void CommandTable::Add(int id, platform::Notification code, Handler handler) {
    entries_.push_back({id, code, std::move(handler)});
}

bool CommandTable::Dispatch(CBasePage& page, int id, platform::Notification code) const {
    for (const auto& e : entries_) {
        if (e.id == id && e.code == code) {
            e.handler(page);
            return true;
        }
    }
    return false;
}

CommandTable BuildCommandTable(const PageTraits& traits) {
    CommandTable table;
    table.OnClicked(traits.ids.clear, [](CBasePage& page) { page.OnClear(); });
    table.OnClicked(IDCANCEL, [](CBasePage& page) { page.OnExit(); });
    capture::AddCaptureCommands(table, traits);
    enrollment::AddEnrollmentCommands(table, traits);
    navigation::AddNavigationCommands(table, traits);
    pba::AddPbaCommands(table, traits);
    device::AddDeviceCommands(table, traits);
    return table;
}

}  // namespace pages
