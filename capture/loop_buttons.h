// How the capture and enrollment operations switch the page's buttons: the
// KV560 and HT420 pages switch them directly, the Attunement page through its
// control-state table.
#pragma once

namespace pages {
class CBasePage;
}

namespace capture {

enum class ButtonEvent {
    CaptureLoopStarted,
    CaptureLoopEnded,
    EnrollmentLoopStarted,
    EnrollmentLoopEnded,  // success: a template was built
    EnrollDone,
};

void SwitchButtons(pages::CBasePage& page, ButtonEvent event, bool success = true);

}  // namespace capture
