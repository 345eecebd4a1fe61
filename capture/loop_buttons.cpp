#include "capture/loop_buttons.h"

#include <vector>

#include "pages/base_page.h"
#include "pages/control_states.h"
#include "resources/resource_ids.h"

namespace capture {

namespace {

using pages::ControlChange;

// The direct changes of the KV560 and HT420 pages, in the order they are made.
std::vector<ControlChange> DirectChanges(const pages::PageIds& ids, ButtonEvent event, bool success) {
    switch (event) {
        case ButtonEvent::CaptureLoopStarted:
            // The loop overwrites the features, so the enrolled template can no longer be stored.
            return {{ids.getImage, false}, {ids.getImage3, false}, {ids.enroll, false}};
        case ButtonEvent::CaptureLoopEnded:
            return {{ids.enroll, false}, {ids.getImage, true}, {ids.getImage3, true}};
        case ButtonEvent::EnrollmentLoopStarted:
            return {{ids.getImage, false}, {ids.getImage3, false}};
        case ButtonEvent::EnrollmentLoopEnded:
            return {{ids.getImage, true}, {ids.enroll, success}, {ids.getImage3, true}};
        case ButtonEvent::EnrollDone:
            return {{ids.enroll, false}, {IDC_STORE_FINGER, true}, {IDC_UPDATE_FINGER, true}};
    }
    return {};
}

// The Attunement page's call of its control-state table for the event.
void UpdateAttunementStates(pages::CBasePage& page, ButtonEvent event, bool success) {
    const auto& ids = page.Ids();
    switch (event) {
        case ButtonEvent::CaptureLoopStarted: page.UpdateControlStates(ids.getImage, 1, 1); return;
        case ButtonEvent::CaptureLoopEnded: page.UpdateControlStates(ids.getImage, 0, 1); return;
        case ButtonEvent::EnrollmentLoopStarted: page.UpdateControlStates(ids.getImage3, 1, 1); return;
        case ButtonEvent::EnrollmentLoopEnded: page.UpdateControlStates(ids.getImage3, 0, success ? 1 : 0); return;
        case ButtonEvent::EnrollDone: page.UpdateControlStates(ids.enroll, 1, 1); return;
    }
}

}  // namespace

void SwitchButtons(pages::CBasePage& page, ButtonEvent event, bool success) {
    if (page.Traits().usesControlStateTable) {
        UpdateAttunementStates(page, event, success);
        return;
    }
    for (const auto& change : DirectChanges(page.Ids(), event, success)) page.Wnd().EnableWindow(change.id, change.enable);
}

}  // namespace capture
