/*
 * Writes one enrollment attempt into the page's session record. The constructor begins the
 * enrollment. Captures and refused templates are added while the loop runs. The attempt is closed
 * by End, or by the destructor if End never ran. The ended_ flag makes sure the record gets
 * exactly one end.
 */
#include "enrollment/enrollment_record.h"

#include <new>

#include "capture/capture_record.h"
#include "capture/capture_session.h"
#include "pages/base_page.h"
#include "report/session_record.h"

namespace enrollment {

// Other, and any value outside the listed reasons, falls through to the generic text.
std::string_view RefusalReasonText(RefusalReason reason) {
    switch (reason) {
        case RefusalReason::First: return "the captures do not agree";
        case RefusalReason::Second: return "the first capture does not fit the others";
        case RefusalReason::Third: return "the second capture does not fit the others";
        case RefusalReason::Fourth: return "the third capture does not fit the others";
        case RefusalReason::Other: break;
    }
    return "no reason the loop knows";
}

AttemptRecord::AttemptRecord(pages::CBasePage& page, std::int32_t enrollType) : page_(page) {
    page_.State().record.BeginEnrollment(enrollType);
}

// If End was never called, the attempt is closed as a failure. A bad_alloc is swallowed here so
// that no exception escapes the destructor.
AttemptRecord::~AttemptRecord() {
    if (ended_) return;
    try {
        page_.State().record.EndEnrollment(false, "ended without a template");
    } catch (const std::bad_alloc&) {
        // Ending while memory ran out: the attempt stays marked as running.
    }
}

void AttemptRecord::Captured(const capture::CaptureSession& session, std::int32_t verdict, bool kept) {
    capture::CaptureFacts facts;
    facts.enrollment = true;
    // The number is taken before the increment, so the first capture is iteration 0. Failed
    // captures share the same counter.
    facts.iteration = captures_++;
    facts.verdict = verdict;
    capture::RecordCapture(page_, session, std::move(facts));
    page_.State().record.AddEnrollmentCapture(kept);
}

void AttemptRecord::CaptureFailed(const std::string& code, std::string_view reason) {
    // A failed capture also ends the attempt, so the destructor will not end it a second time.
    capture::RecordFailedCapture(page_, true, captures_++, code, reason);
    End(false, "ended by a failed capture: GetImage Error " + code);
}

void AttemptRecord::Refused(std::string resultLine, RefusalReason reason) {
    page_.State().record.AddRefusal({std::move(resultLine), std::string(RefusalReasonText(reason))});
}

void AttemptRecord::End(bool built, std::string outcome) {
    // The flag is set before the record call, so a throwing EndEnrollment is not retried by the
    // destructor.
    ended_ = true;
    page_.State().record.EndEnrollment(built, std::move(outcome));
}

}  // namespace enrollment
