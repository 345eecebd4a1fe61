/*
 * Wires a device page's enrollment handlers into its command table. Button ids come from the page
 * traits, so each page binds its own controls. Estimate and Learning are registered only on pages
 * whose traits have attunement.
 */
#include "enrollment/enrollment_commands.h"

#include "enrollment/attunement_learning.h"
#include "enrollment/enroll.h"
#include "enrollment/enrollment_loop.h"
#include "enrollment/identify.h"
#include "enrollment/template_commands.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"

namespace enrollment {

void AddEnrollmentCommands(pages::CommandTable& table, const pages::PageTraits& traits) {
    table.OnClicked(traits.ids.getImage3, OnGetImage3);
    table.OnClicked(traits.ids.enroll, OnEnroll);
    // Every edit change, including one raised by SetDlgItemText, runs the user name rule.
    table.Add(IDC_USERNAME, platform::Notification::EditUpdate, OnUserNameChanged);
    table.OnClicked(traits.ids.identify, OnIdentify);
    table.OnClicked(traits.ids.deleteFile, OnDeleteFile);
    if (traits.hasAttunement) {
        table.OnClicked(IDC_ESTIMATE, OnEstimate);
        table.OnClicked(IDC_LEARNING, OnLearning);
    }
}

}  // namespace enrollment
