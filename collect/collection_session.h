// The flow of collecting, as the dialog drives it: Start opens (or resumes)
// the folder and captures impression after impression of a finger, a refused
// capture is taken again at once, and each new finger waits for the engineer's
// Start. Retake, Skip Finger and Stop act at any moment: while a capture is
// pending they abort it (the reader is freed at once) and act when it has
// returned. A capture that times out (no finger) is simply asked for again.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collect/collection_run.h"

namespace collect {

// What runs the captures: off the calling thread, each result handed back to
// CollectionSession::Captured on the calling thread.
class CaptureDriver {
public:
    virtual ~CaptureDriver() = default;
    // False when the reader cannot be had now (the page's own loop runs).
    virtual bool StartCapture(const CaptureRequest& request) = 0;
    // Makes the pending capture return at once.
    virtual void AbortCapture() = 0;
};

enum class SessionState {
    Idle,       // no collection open: the folder and the set may change
    Capturing,  // a capture is pending
    Paused,     // a new finger, a failure or an unwritten image waits for the engineer
    Finished,   // the plan's end is passed
};

struct CollectionSettings {
    std::filesystem::path folder;
    CollectionPlan plan;
};

class CollectionSession {
public:
    CollectionSession(CaptureDriver& driver, ReaderFacts reader, std::vector<std::string> verdictNames);

    // The gate for the captures that start from now on.
    void SetGate(const GateSettings& gate) { gate_ = gate; }

    // Idle: opens the folder (resuming what it holds) and starts capturing;
    // Paused: captures the next impression; Finished: takes the impressions
    // still missing. Returns the message for the engineer when nothing starts.
    std::optional<std::string> Start(const CollectionSettings& settings);
    void Retake();
    void SkipFinger();
    // Ends the collection; what was kept stays, and Start resumes it.
    void Stop();
    // The driver's result of the pending capture.
    void Captured(JudgedCapture capture);

    SessionState State() const { return state_; }
    const CollectionRun* Run() const { return run_.get(); }
    std::optional<ImpressionSlot> Next() const;
    bool Complete() const;
    // Retake has an impression to take again.
    bool CanRetake() const { return run_ && run_->HasLastStep(); }
    // What the engineer is to do now.
    std::string Guidance() const;
    // The last image that came back, and what became of the last capture.
    const std::optional<JudgedCapture>& LastImage() const { return lastImage_; }
    const std::optional<Step>& LastStep() const { return lastStep_; }
    // One line per step and event, oldest first (the latest kHistoryLines).
    const std::deque<std::string>& History() const { return history_; }
    // How many lines were ever noted (a view appends only the new ones).
    std::uint64_t NotesTaken() const { return notesTaken_; }
    // A message the engineer must see at once (an image that could not be
    // written); taken once.
    std::optional<std::string> TakeAlert();

    static constexpr std::size_t kHistoryLines = 2000;
    // Refusals in a row after which the collection waits for the engineer
    // (the finger, or the lowest quality, wants a look).
    static constexpr int kRefusalsBeforePause = 5;

private:
    enum class Pending { None, Retake, SkipFinger, Stop };

    bool Capture();
    // Acts now or, while a capture is pending, once it has returned.
    void Request(Pending action);
    void Act(Pending action);
    void AfterStep(const Step& step);
    void Note(std::string line);

    CaptureDriver& driver_;
    ReaderFacts reader_;
    std::vector<std::string> verdictNames_;
    GateSettings gate_;
    std::unique_ptr<CollectionRun> run_;
    SessionState state_ = SessionState::Idle;
    Pending pending_ = Pending::None;
    std::optional<JudgedCapture> lastImage_;
    std::optional<Step> lastStep_;
    std::optional<std::string> failure_;  // why the collection paused, when it failed
    std::optional<std::string> alert_;
    int refusalsInARow_ = 0;
    std::deque<std::string> history_;
    std::uint64_t notesTaken_ = 0;
};

}  // namespace collect
