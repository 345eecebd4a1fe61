/*
 * Runs a collection through the states Idle, Capturing, Paused and Finished, driven by the
 * dialog's calls and the driver's Captured results. Retake, Skip Finger and Stop made while a
 * capture is pending abort it and wait in pending_; Captured acts on them and does not keep that
 * capture. Each step and event is noted in a bounded history, and an image that could not be
 * written also raises an alert the dialog takes once.
 */
#include "collect/collection_session.h"

#include <chrono>
#include <utility>

namespace collect {

namespace {

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Like a name list capped at six: eight slots give six names and "and 2 more".
std::string SlotList(const std::vector<ImpressionSlot>& slots) {
    constexpr std::size_t kShown = 6;
    std::string text;
    for (std::size_t i = 0; i < slots.size() && i < kShown; ++i) text += (i == 0 ? "" : ", ") + ImpressionName(slots[i]);
    if (slots.size() > kShown) text += " and " + std::to_string(slots.size() - kShown) + " more";
    return text;
}

// Returned by Start and also kept as failure_ whenever the driver refuses a capture.
constexpr char kBusy[] =
    "The reader is busy with the page's own capture or enrollment. Close this dialog, press Abort on the page, "
    "and collect again.";

}  // namespace

CollectionSession::CollectionSession(CaptureDriver& driver, ReaderFacts reader, std::vector<std::string> verdictNames)
    : driver_(driver), reader_(std::move(reader)), verdictNames_(std::move(verdictNames)) {}

std::optional<ImpressionSlot> CollectionSession::Next() const { return run_ ? run_->Next() : std::nullopt; }

// Held counts only the plan's slots, so rows outside the plan never make a collection look
// complete.
bool CollectionSession::Complete() const { return run_ && run_->Held() == run_->Plan().Size(); }

// Pressing Start again while a capture is pending does nothing. From Idle, a run that opens is set
// to Paused, so the code below treats a fresh run and a resumed one alike.
std::optional<std::string> CollectionSession::Start(const CollectionSettings& settings) {
    if (state_ == SessionState::Capturing) return std::nullopt;
    if (state_ == SessionState::Idle) {
        if (auto problem = PlanProblem(settings.plan)) return problem;
        auto opened = CollectionFolder::Open(settings.folder);
        if (const auto* problem = std::get_if<std::string>(&opened)) return *problem;
        run_ = std::make_unique<CollectionRun>(std::get<CollectionFolder>(std::move(opened)), settings.plan, reader_);
        Note("Collecting into " + run_->Folder().Path().string() + ": " + std::to_string(run_->Held()) + " of " +
             Plural(run_->Plan().Size(), "impression", "impressions") + " held");
        if (const auto& vanished = run_->Folder().Vanished(); !vanished.empty())
            Note(std::string(kManifestName) + " listed images that are gone, left out: " + SlotList(vanished));
        state_ = SessionState::Paused;
    }
    // Past the plan's end with impressions still missing, a second round starts from the plan's
    // first slot; a complete collection instead ends in Finished.
    if (!run_->Next() && !Complete()) run_->StartOver();
    failure_.reset();
    refusalsInARow_ = 0;
    if (!run_->Next()) {
        state_ = SessionState::Finished;
        return std::nullopt;
    }
    if (!Capture()) return std::string(kBusy);
    return std::nullopt;
}

bool CollectionSession::Capture() {
    if (!driver_.StartCapture(CaptureRequest{gate_, verdictNames_})) {
        state_ = SessionState::Paused;
        failure_ = kBusy;
        return false;
    }
    state_ = SessionState::Capturing;
    return true;
}

void CollectionSession::Retake() { Request(Pending::Retake); }
void CollectionSession::SkipFinger() { Request(Pending::SkipFinger); }
void CollectionSession::Stop() { Request(Pending::Stop); }

// With no capture pending, the action happens at once.
void CollectionSession::Request(Pending action) {
    if (state_ != SessionState::Capturing) {
        Act(action);
        return;
    }
    // Stop outranks what was asked before it; the latest of the others counts.
    if (pending_ != Pending::Stop) pending_ = action;
    driver_.AbortCapture();
}

// Any action clears the pause reason and the refusal count; without a run there is nothing to act
// on.
void CollectionSession::Act(Pending action) {
    if (!run_) return;
    failure_.reset();
    refusalsInARow_ = 0;
    switch (action) {
    case Pending::None: return;
    case Pending::Stop:
        Note("Stopped with " + std::to_string(run_->Held()) + " of " +
             Plural(run_->Plan().Size(), "impression", "impressions") + " kept");
        run_.reset();
        state_ = SessionState::Idle;
        return;
    case Pending::Retake:
        if (!run_->HasLastStep()) return;
        run_->Retake();
        // After Retake, Next returns the retake slot, so the dereference has a value.
        Note(ImpressionName(*run_->Next()) + " is taken again");
        // Retake captures at once, while Skip Finger pauses for the engineer's Start.
        Capture();
        return;
    case Pending::SkipFinger:
        if (const auto next = run_->Next()) Note("Finger " + std::to_string(next->finger) + " skipped");
        run_->SkipFinger();
        state_ = run_->Next() ? SessionState::Paused : SessionState::Finished;
        return;
    }
}

void CollectionSession::Captured(JudgedCapture capture) {
    // A result that arrives when no capture is pending is dropped.
    if (state_ != SessionState::Capturing) return;  // nobody waits for it
    state_ = SessionState::Paused;
    if (const Pending pending = std::exchange(pending_, Pending::None); pending != Pending::None) {
        // The capture was aborted for this action (or came back just before): not kept.
        Act(pending);
        return;
    }
    // A timeout never reaches Take, so it is not counted as a failure and leaves last_ unchanged.
    if (capture.result == JudgedCapture::Result::TimedOut) {
        Capture();  // no finger yet: the reader waits on
        return;
    }
    Step step = run_->Take(capture, std::chrono::system_clock::now());
    // Any capture with an image is shown, refused ones included; the move happens only after Take
    // has used it.
    if (capture.result == JudgedCapture::Result::Image) lastImage_ = std::move(capture);
    Note(step.text);
    lastStep_ = step;
    AfterStep(step);
}

void CollectionSession::AfterStep(const Step& step) {
    switch (step.kind) {
    case StepKind::Kept: {
        refusalsInARow_ = 0;
        const auto next = run_->Next();
        if (!next) {
            state_ = SessionState::Finished;
            Note(Complete() ? "The collection is complete" : "The end of the set is reached");
        } else if (next->finger == step.slot.finger) {
            Capture();
        }
        return;
    }
    case StepKind::Refused:
        // The count starts at 1 for the first refusal, so four refusals in a row capture again and
        // the fifth pauses.
        if (++refusalsInARow_ < kRefusalsBeforePause) {
            Capture();
            return;
        }
        failure_ = Plural(refusalsInARow_, "capture", "captures") +
                   " in a row were refused: look at the finger and the reader, or lower the lowest quality.";
        return;
    case StepKind::Failed: failure_ = step.text; return;
    // An unwritten image both pauses the collection and raises an alert.
    case StepKind::NotWritten:
        failure_ = step.text;
        alert_ = step.text;
        return;
    }
}

std::string CollectionSession::Guidance() const {
    const auto next = Next();
    switch (state_) {
    case SessionState::Idle: return "Choose the folder and the set, then press Start.";
    case SessionState::Capturing:
        if (!next) return "Capturing.";
        return "Place finger " + std::to_string(next->finger) + " on the reader (impression " +
               std::to_string(next->impression) + " of " + std::to_string(run_->Plan().impressionsPerFinger) + ").";
    case SessionState::Paused:
        if (failure_) return *failure_ + " Press Start to go on.";
        if (!next) return "Press Start.";
        return "Next is finger " + std::to_string(next->finger) + ": place it on the reader and press Start.";
    // Finished falls through to the summary below the switch.
    case SessionState::Finished: break;
    }
    if (Complete())
        return "The collection is complete: " + Plural(run_->Held(), "impression", "impressions") + " in " +
               run_->Folder().Path().string() + ".";
    const auto missing = run_->Missing();
    return "The end of the set is reached with " + std::to_string(run_->Held()) + " of " +
           std::to_string(run_->Plan().Size()) + " impressions; missing " + SlotList(missing) +
           ". Start takes them.";
}

// notesTaken_ also counts lines dropped from the front, so a view can compare it with its own
// count to find how many of the latest lines are new.
void CollectionSession::Note(std::string line) {
    history_.push_back(std::move(line));
    ++notesTaken_;
    while (history_.size() > kHistoryLines) history_.pop_front();
}

// Clears the alert as it returns it, so each alert is shown once.
std::optional<std::string> CollectionSession::TakeAlert() { return std::exchange(alert_, std::nullopt); }

}  // namespace collect
