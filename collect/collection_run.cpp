/*
 * Tracks progress through a plan over a folder with a cursor, an optional retake slot and the last
 * slot a capture was for. Next prefers the retake slot; otherwise it walks the plan from the
 * cursor to the first slot the folder lacks. Take hands a judged capture to the folder, and moves
 * the cursor only when a capture that was not a retake is kept.
 */
#include "collect/collection_run.h"

#include "report/session_report.h"

namespace collect {

// Each plan row moves the cursor past it, so the last such row in folder order decides; gaps
// before it are not offered by Next and show up only in Missing.
CollectionRun::CollectionRun(CollectionFolder folder, CollectionPlan plan, ReaderFacts reader)
    : folder_(std::move(folder)), plan_(plan), reader_(std::move(reader)), cursor_(plan_.First()) {
    // Where an earlier collection stopped: after the last impression held.
    for (const auto& row : folder_.Rows())
        if (plan_.Contains(row.slot)) cursor_ = plan_.After(row.slot);
}

// Missing slots before the cursor are skipped here until StartOver moves the cursor back to the
// plan's first slot.
std::optional<ImpressionSlot> CollectionRun::Next() const {
    if (retake_) return retake_;
    for (ImpressionSlot slot = cursor_; plan_.Contains(slot); slot = plan_.After(slot))
        if (!folder_.Holds(slot)) return slot;
    return std::nullopt;
}

int CollectionRun::Held() const {
    int held = 0;
    for (const auto& row : folder_.Rows()) held += plan_.Contains(row.slot) ? 1 : 0;
    return held;
}

std::vector<ImpressionSlot> CollectionRun::Missing() const {
    std::vector<ImpressionSlot> missing;
    for (ImpressionSlot slot = plan_.First(); plan_.Contains(slot); slot = plan_.After(slot))
        if (!folder_.Holds(slot)) missing.push_back(slot);
    return missing;
}

Step CollectionRun::Take(const JudgedCapture& capture, std::chrono::system_clock::time_point when) {
    const auto next = Next();
    // With nothing due, the step carries a default slot and last_ keeps its old value.
    Step step{StepKind::Failed, next.value_or(ImpressionSlot{}), {}};
    const std::string name = ImpressionName(step.slot);
    if (!next) {
        step.text = "No impression was due: the capture is not kept.";
        return step;
    }
    // last_ is set for every due capture, including failed and refused ones, so Retake can target
    // it.
    last_ = step.slot;
    if (capture.result != JudgedCapture::Result::Image) {
        step.text = name + ": the capture failed (" + capture.failure + ")";
        return step;
    }
    if (!capture.gate.keep || !capture.png) {
        step.kind = StepKind::Refused;
        step.text = name + " taken again: " + capture.gate.reasons;
        return step;
    }
    const ManifestRow row{step.slot, report::LocalTimeText(when), capture.checks.quality, capture.checks.minutiae,
                          reader_.module, reader_.reader};
    if (auto problem = folder_.Keep(row, *capture.png)) {
        step.kind = StepKind::NotWritten;
        step.text = *problem;
        return step;
    }
    step.kind = StepKind::Kept;
    step.text = name + " kept (quality " + std::to_string(capture.checks.quality) + ", " +
                std::to_string(capture.checks.minutiae) + " minutiae)";
    // A kept retake leaves the cursor alone, so the run goes on where it stood before the retake.
    if (!retake_) cursor_ = plan_.After(step.slot);
    retake_.reset();
    return step;
}

void CollectionRun::Retake() {
    if (last_) retake_ = last_;
}

void CollectionRun::SkipFinger() {
    const auto next = Next();
    retake_.reset();
    // Jumps to the next finger's first impression: finger 3, impression 2 gives finger 4,
    // impression 1. Next is empty when that finger is outside the plan.
    if (next) cursor_ = {next->finger + 1, 1};
}

void CollectionRun::StartOver() {
    retake_.reset();
    cursor_ = plan_.First();
}

}  // namespace collect
