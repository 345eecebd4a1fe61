/*
 * Builds a page's command table by letting the page's own operations and then each feature add
 * their commands to one table, in a fixed order. MakePage then constructs the page class for the
 * kind and hands it that table.
 */
#include "app/page_commands.h"

#include "capture/capture_commands.h"
#include "device/device_commands.h"
#include "enrollment/enrollment_commands.h"
#include "navigation/navigation_commands.h"
#include "pba/pba_commands.h"

namespace app {

pages::CommandTable BuildCommandTable(const pages::PageTraits& traits) {
    pages::CommandTable table;
    pages::AddPageCommands(table, traits);
    capture::AddCaptureCommands(table, traits);
    enrollment::AddEnrollmentCommands(table, traits);
    navigation::AddNavigationCommands(table, traits);
    pba::AddPbaCommands(table, traits);
    device::AddDeviceCommands(table, traits);
    return table;
}

std::unique_ptr<pages::CBasePage> MakePage(pages::PageKind kind, pages::PageServices& services) {
    pages::CommandTable commands = BuildCommandTable(pages::TraitsOf(kind));
    switch (kind) {
        case pages::PageKind::HT420:
            return std::make_unique<HT420_namespace::CHT420Dlg>(services, std::move(commands));
        case pages::PageKind::KV560:
            return std::make_unique<KV560_namespace::CKV560Dlg>(services, std::move(commands));
        case pages::PageKind::Attunement:
            break;
    }
    // Attunement, and any kind without a case of its own, reaches this return and gets the KV560L
    // page.
    return std::make_unique<KV560L_namespace::CKV560LDlg>(services, std::move(commands));
}

}  // namespace app
