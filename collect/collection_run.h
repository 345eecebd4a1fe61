// One collection under way: the plan, the folder, which impression comes
// next, and what became of each capture (kept, refused, failed, not written).
// Resuming a folder continues after the last impression it holds; once the
// plan's end is passed, the impressions still missing can be taken in a
// second round.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "collect/collection_folder.h"
#include "collect/impression_capture.h"

namespace collect {

// Where the images come from, for the manifest.
struct ReaderFacts {
    std::string module;
    std::string reader;
};

enum class StepKind { Kept, Refused, Failed, NotWritten };

struct Step {
    StepKind kind = StepKind::Failed;
    ImpressionSlot slot;
    std::string text;  // what happened, for the engineer: "101_3 kept (quality 78, 41 minutiae)"
};

class CollectionRun {
public:
    CollectionRun(CollectionFolder folder, CollectionPlan plan, ReaderFacts reader);

    const CollectionPlan& Plan() const { return plan_; }
    const CollectionFolder& Folder() const { return folder_; }
    // The impression the next capture is for; nullopt once the plan's end is passed.
    std::optional<ImpressionSlot> Next() const;
    // The plan's impressions the folder holds, and those it lacks.
    int Held() const;
    std::vector<ImpressionSlot> Missing() const;

    // A capture for Next() came back: keeps it (image and manifest row) when
    // the gate passed it; the next impression follows only then.
    Step Take(const JudgedCapture& capture, std::chrono::system_clock::time_point when);
    // Whether a capture came back in this run, whose impression Retake takes.
    bool HasLastStep() const { return last_.has_value(); }
    // The impression of the last step is taken again (a kept one is replaced
    // once its new capture is kept).
    void Retake();
    // The rest of the current finger is left out; its next finger follows.
    void SkipFinger();
    // After the plan's end: a second round over the impressions still missing.
    void StartOver();

private:
    CollectionFolder folder_;
    CollectionPlan plan_;
    ReaderFacts reader_;
    ImpressionSlot cursor_;                 // the next is the first missing impression from here
    std::optional<ImpressionSlot> retake_;  // taken next, whether held or not
    std::optional<ImpressionSlot> last_;    // the impression of the last step
};

}  // namespace collect
