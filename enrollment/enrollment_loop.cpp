#include "enrollment/enrollment_loop.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "capture/capture_session.h"
#include "capture/loop_buttons.h"
#include "enrollment/enrollment_record.h"
#include "enrollment/enrollment_slots.h"
#include "imaging/image_display.h"
#include "pages/base_page.h"
#include "sdk/sensor_modes.h"
#include "platform/format.h"

namespace enrollment {

namespace {

using capture::ButtonEvent;
using capture::CaptureSession;
using pages::CBasePage;
using platform::Format;

// The type the page asks for; the library answers with the one it uses.
constexpr int32_t kRequestedEnrollType = HSE_ThreeCaptures;
// The first of the four refusal reasons in each result convention.
constexpr int32_t kFirstSignedReason = HSR_EnrollNoAgreement;
constexpr int32_t kFirstTranslatedReason = HT4_EnrollNoAgreement;

struct TemplateOutcome {
    bool built = false;
    RefusalReason reason = RefusalReason::Other;
    std::string line;  // the template result line, without its line end
    std::string failureText;  // the module's words for a refusal
};

TemplateOutcome JudgeTemplate(CBasePage& page, int32_t type, int32_t result) {
    TemplateOutcome outcome;
    outcome.failureText = sdk::FailureTextOf(page.Sdk(), result);  // before the translation replaces it
    if (page.Rules().Convention() == sdk::ResultConvention::Signed) {
        outcome.built = result >= 0;
        outcome.reason = RefusalReasonAt(sdk::ReasonOf(result) - kFirstSignedReason);
        outcome.line = Format("EnrollType= %d, Ret= %s", type, page.Rules().HexCode(result).c_str());
        return outcome;
    }
    const int32_t code = page.Sdk().FormatSdkError(result);
    // Type 23 counts a translated 0 as built, the others need a positive code.
    outcome.built = type == kRequestedEnrollType ? code >= 0 : code > 0;
    outcome.reason = RefusalReasonAt(int64_t{kFirstTranslatedReason} - code);
    outcome.line = Format("EnrollType= %d, ij= %d", type, code);
    return outcome;
}

int32_t QueryEnrollType(CBasePage& page) {
    const int32_t type = sdk::EnrollType(page.Sdk(), kRequestedEnrollType);
    page.AppendLine(Format("EnrollType = %d", type));
    return type;
}

// Whether the capture goes into a slot: verdicts 1 to 7 reject the swipe,
// normal and unknown verdicts keep it.
bool KeepsCapture(int32_t verdict) {
    return verdict == capture::kNormalVerdict || !capture::VerdictText(verdict).has_value();
}

// Captures and builds until the library accepts a template (true) or a
// capture fails (false). On success the page holds the template.
bool CaptureAndBuild(CBasePage& page, CaptureSession& session, int32_t type, AttemptRecord& attempt) {
    EnrollmentSlots slots(type);
    while (!capture::PageGone(page)) {
        const capture::CaptureResult captured = session.Capture();
        if (!captured.ok) {
            page.AppendFailure(Format("GetImage Error !!! ErrorCode= %s\r\n", captured.code.c_str()), captured.failureText);
            attempt.CaptureFailed(captured.code, captured.failureText);
            return false;
        }
        session.PublishFeatures();
        session.ShowImage();
        const int32_t verdict = session.QueryVerdict();
        if (auto text = capture::VerdictText(verdict)) page.AppendLog(*text);
        attempt.Captured(session, verdict, KeepsCapture(verdict));
        if (!KeepsCapture(verdict)) continue;

        slots.Keep(session.Features(), session.FeatureLength());
        if (!capture::DrawsImageDirectly(page)) page.InvalidateAndUpdate();
        if (!slots.ReadyToBuild()) continue;

        const auto slotPointers = slots.PrepareBuild();
        const int32_t result =
            page.Sdk().CreateEnrollTemplate(slotPointers.data(), session.Features().data(), &session.FeatureLength());
        const TemplateOutcome outcome = JudgeTemplate(page, type, result);
        if (outcome.built) {
            page.AppendLine(outcome.line);
            session.PublishFeatures();
            return true;
        }
        page.AppendFailure(outcome.line + "\r\n", outcome.failureText);
        attempt.Refused(outcome.line, outcome.reason);
        slots.OnRefused(outcome.reason);
    }
    return false;  // the window is gone: nobody is left to enroll for
}

std::string LogMinutia(CBasePage& page) {
    std::string line = Format("Minutia Value = %d", sdk::Minutia(page.Sdk()));
    page.AppendLine(line);
    return line;
}

void RunEnrollmentSession(CBasePage& page) {
    bool built = false;
    std::optional<AttemptRecord> attempt;
    {
        CaptureSession session(page);
        const int32_t type = QueryEnrollType(page);
        attempt.emplace(page, type);
        if (!IsKnownEnrollType(type)) {
            // No slot rule exists for it: end before any capture, leaving the
            // buttons and an earlier template as they are.
            page.AppendLog(Format("EnrollType %d is not supported, enrollment ended !!!\r\n", type));
            attempt->End(false, Format("EnrollType %d is not supported", type));
            return;
        }
        capture::SwitchButtons(page, ButtonEvent::EnrollmentLoopStarted);
        imaging::ClearImageDisplay();
        session.RegisterCaptureBuffer();
        built = CaptureAndBuild(page, session, type, *attempt);
    }
    if (built) attempt->End(true, "template built, " + LogMinutia(page));
    page.LoopWorker().Finish();  // a press once the buttons are back starts the next loop
    capture::SwitchButtons(page, ButtonEvent::EnrollmentLoopEnded, built);
}

// Runs the loop; a session the memory cannot hold ends it like a failed capture.
void RunEnrollmentLoop(CBasePage& page) {
    try {
        RunEnrollmentSession(page);
    } catch (const std::bad_alloc&) {
        capture::ReportNoMemoryForImages(page);
        page.LoopWorker().Finish();
        capture::SwitchButtons(page, ButtonEvent::EnrollmentLoopEnded, false);
    }
}

}  // namespace

void OnGetImage3(CBasePage& page) {
    // Shares the worker slot with the capture loop: never two loops on one page.
    page.LoopWorker().TryStart([&page] { RunEnrollmentLoop(page); });
}

}  // namespace enrollment
