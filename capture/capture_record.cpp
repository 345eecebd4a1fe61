/*
 * Turns a capture into a session record entry stamped with the current time and queues it on the
 * page's record, which makes the checks on its own thread. A good capture also hands over the
 * session's image for checking, plus a small picture of it when the image was saved; a failed one
 * hands over only its failure text.
 */
#include "capture/capture_record.h"

#include "capture/capture_session.h"
#include "pages/base_page.h"
#include "report/session_record.h"

namespace capture {

void RecordCapture(pages::CBasePage& page, const CaptureSession& session, CaptureFacts facts) {
    report::CaptureEntry entry;
    entry.time = report::Clock::now();
    entry.enrollment = facts.enrollment;
    entry.iteration = facts.iteration;
    entry.frameRate = facts.frameRate;
    entry.swipeSpeed = facts.swipeSpeed;
    entry.verdict = facts.verdict;
    entry.savedBitmap = std::move(facts.savedBitmap);
    std::optional<report::Thumbnail> thumbnail;
    if (!entry.savedBitmap.empty()) thumbnail = session.Thumbnail();
    page.State().record.QueueCapture(std::move(entry), std::move(thumbnail), session.ImageForChecks());
}

void RecordFailedCapture(pages::CBasePage& page, bool enrollment, std::int32_t iteration, std::string code,
                         std::string_view reason) {
    report::CaptureEntry entry;
    entry.time = report::Clock::now();
    entry.enrollment = enrollment;
    entry.iteration = iteration;
    // A failure always has text: an empty code becomes "(no code)", and a given reason follows
    // after "; ", so code "E5" with reason "wet" gives "E5; wet".
    entry.failure = code.empty() ? std::string("(no code)") : std::move(code);
    if (!reason.empty()) entry.failure += "; " + std::string(reason);
    page.State().record.QueueCapture(std::move(entry));
}

}  // namespace capture
