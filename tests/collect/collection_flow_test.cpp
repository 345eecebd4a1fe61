// The flow of a collection with a scripted capture driver: impression after
// impression of a finger, a pause before each new finger, refused captures
// taken again, time-outs waited out, Retake, Skip Finger and Stop (which abort
// a pending capture first), and resuming a folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "collect/collection_session.h"

namespace {

namespace fs = std::filesystem;
using collect::CollectionSession;
using collect::ImpressionSlot;
using collect::JudgedCapture;
using collect::SessionState;

// A capture driver whose captures never finish by themselves: it only counts starts and aborts and
// keeps the last request. Each test hands the session its results through Captured. Setting busy
// makes StartCapture refuse, as a driver already in use would.
class ScriptedDriver : public collect::CaptureDriver {
public:
    // When busy, it returns false without counting. Otherwise it counts the start and copies the
    // request, so tests can check the gate and verdict names that the session passed on.
    bool StartCapture(const collect::CaptureRequest& request) override {
        if (busy) return false;
        ++started;
        lastRequest = request;
        return true;
    }
    // Only counted. The test then feeds the session the result that the aborted capture would
    // bring back.
    void AbortCapture() override { ++aborts; }

    bool busy = false;
    int started = 0;
    int aborts = 0;
    collect::CaptureRequest lastRequest;
};

// A capture that came back as a 2×2 image with 40 minutiae. When keep is false, the gate carries a
// reason and no PNG bytes. For example, Image(12, false) gives "quality 12 is below 20", which the
// session quotes in its "taken again" note.
JudgedCapture Image(int quality, bool keep = true) {
    JudgedCapture capture;
    capture.result = JudgedCapture::Result::Image;
    capture.width = capture.height = 2;
    capture.picture = {0, 1, 2, 3};
    capture.checks.quality = quality;
    capture.checks.minutiae = 40;
    capture.gate = {keep, keep ? "" : "quality " + std::to_string(quality) + " is below 20"};
    if (keep) capture.png = std::vector<std::uint8_t>{'p', 'n', 'g'};
    return capture;
}

// A capture with no picture: only the result kind and the failure text that the session puts in
// parentheses in its note.
JudgedCapture Without(JudgedCapture::Result result, std::string failure = {}) {
    JudgedCapture capture;
    capture.result = result;
    capture.failure = std::move(failure);
    return capture;
}

class CollectionFlowTest : public testing::Test {
protected:
    // Removes the folder after each test, so a later test does not resume what this one kept.
    ~CollectionFlowTest() override { fs::remove_all(dir_); }

    std::optional<ImpressionSlot> Next() const { return session_.Next(); }
    // Gives an empty string while the session has noted nothing yet.
    std::string LastNote() const { return session_.History().empty() ? "" : session_.History().back(); }
    // Reads dir_ and plan_ at call time, so a test can change plan_ before it starts.
    std::optional<std::string> Start() { return session_.Start({dir_, plan_}); }

    const fs::path dir_ = fs::temp_directory_path() / ("collect_flow_" + std::to_string(::getpid()));
    // First finger 101, 2 fingers, 3 impressions each: slots 101_1 to 102_3, six in all.
    collect::CollectionPlan plan_{101, 2, 3};
    ScriptedDriver driver_;
    // driver_ is declared before session_, so it is constructed first and destroyed after the
    // session.
    CollectionSession session_{driver_, {"simulated sensor", "Simulated area sensor 1"}, {"Normal state"}};
};

TEST_F(CollectionFlowTest, TakesAFingersImpressionsInARowAndWaitsBeforeEachNewFinger) {
    EXPECT_EQ(session_.Guidance(), "Choose the folder and the set, then press Start.");
    // The gate set here reaches the driver inside each capture request; lastRequest shows it
    // below.
    session_.SetGate({35, false});
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(driver_.lastRequest.gate.lowestQuality, 35);
    EXPECT_EQ(driver_.lastRequest.verdictNames, std::vector<std::string>{"Normal state"});
    EXPECT_EQ(session_.Guidance(), "Place finger 101 on the reader (impression 1 of 3).");
    EXPECT_FALSE(session_.CanRetake());  // nothing came back yet
    // Starts come to 3: one from Start and one after each of the first two kept captures. After
    // the third, finger 101 is done, so the session pauses instead of starting a fourth.
    for (int i = 1; i <= 3; ++i) session_.Captured(Image(70 + i));
    EXPECT_TRUE(session_.CanRetake());
    EXPECT_EQ(driver_.started, 3);
    EXPECT_EQ(session_.State(), SessionState::Paused);
    EXPECT_EQ(Next(), (ImpressionSlot{102, 1}));
    EXPECT_EQ(session_.Guidance(), "Next is finger 102: place it on the reader and press Start.");
    EXPECT_EQ(LastNote(), "101_3 kept (quality 73, 40 minutiae)");

    ASSERT_EQ(Start(), std::nullopt);
    // Start made the fourth start and the first two captures made two more, so 6. The third
    // capture ends the plan.
    for (int i = 1; i <= 3; ++i) session_.Captured(Image(80));
    EXPECT_EQ(session_.State(), SessionState::Finished);
    EXPECT_TRUE(session_.Complete());
    EXPECT_EQ(session_.Guidance(), "The collection is complete: 6 impressions in " + dir_.string() + ".");
    EXPECT_EQ(session_.Run()->Folder().Rows().size(), 6u);
    EXPECT_TRUE(fs::exists(dir_ / "102_3.png"));
    // Start on a complete collection returns no message and starts nothing.
    EXPECT_EQ(Start(), std::nullopt);
    EXPECT_EQ(driver_.started, 6);  // nothing left to take
}

TEST_F(CollectionFlowTest, ARefusedCaptureIsTakenAgainAtOnceUntilSeveralInARowAskForALook) {
    ASSERT_EQ(Start(), std::nullopt);
    // The refused image is not written. The session stays Capturing on the same slot and starts it
    // again.
    session_.Captured(Image(12, false));
    EXPECT_EQ(LastNote(), "101_1 taken again: quality 12 is below 20");
    EXPECT_EQ(session_.State(), SessionState::Capturing);
    EXPECT_EQ(Next(), (ImpressionSlot{101, 1}));
    EXPECT_FALSE(fs::exists(dir_ / "101_1.png"));
    session_.Captured(Image(70));
    EXPECT_EQ(Next(), (ImpressionSlot{101, 2}));

    // The run of refusals stops the automatic retries. The session pauses at 101_2, and a later
    // Start begins exactly one new capture for it.
    for (int i = 0; i < CollectionSession::kRefusalsBeforePause; ++i) session_.Captured(Image(5, false));
    EXPECT_EQ(session_.State(), SessionState::Paused);
    EXPECT_NE(session_.Guidance().find("5 captures in a row were refused"), std::string::npos) << session_.Guidance();
    const int started = driver_.started;
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(driver_.started, started + 1);
    EXPECT_EQ(Next(), (ImpressionSlot{101, 2}));
}

TEST_F(CollectionFlowTest, ATimeOutWaitsOnAndAFailurePausesAtTheSameImpression) {
    ASSERT_EQ(Start(), std::nullopt);
    const auto notes = session_.NotesTaken();
    // A time-out writes no note and starts the same slot again, so started becomes 2.
    session_.Captured(Without(JudgedCapture::Result::TimedOut, "0xA00705B4(-1460)"));
    EXPECT_EQ(session_.State(), SessionState::Capturing);
    EXPECT_EQ(driver_.started, 2);
    EXPECT_EQ(session_.NotesTaken(), notes);

    // A failure, unlike a time-out, pauses. Its note carries the failure text, and Start resumes
    // at the same slot.
    session_.Captured(Without(JudgedCapture::Result::Failed, "0xA0070601(-1537); simulated sensor: capture failed"));
    EXPECT_EQ(session_.State(), SessionState::Paused);
    EXPECT_EQ(LastNote(), "101_1: the capture failed (0xA0070601(-1537); simulated sensor: capture failed)");
    EXPECT_NE(session_.Guidance().find("Press Start to go on."), std::string::npos);
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(Next(), (ImpressionSlot{101, 1}));
    EXPECT_EQ(session_.State(), SessionState::Capturing);
}

TEST_F(CollectionFlowTest, RetakeSkipAndStopAbortAPendingCaptureAndActWhenItReturns) {
    ASSERT_EQ(Start(), std::nullopt);
    session_.Captured(Image(70));  // 101_1 kept; 101_2 pending
    // Retake aborts the pending 101_2 capture but starts nothing until that capture returns.
    // Started stays 2 until the "aborted" result arrives, and then it becomes 3 for 101_1.
    session_.Retake();
    EXPECT_EQ(driver_.aborts, 1);
    EXPECT_EQ(driver_.started, 2);
    session_.Captured(Without(JudgedCapture::Result::Failed, "aborted"));
    EXPECT_EQ(driver_.started, 3);
    EXPECT_EQ(Next(), (ImpressionSlot{101, 1}));
    session_.Captured(Image(91));
    // Row 0 held quality 70 from the first capture; the retake's 91 takes its place.
    EXPECT_EQ(session_.Run()->Folder().Rows().at(0).quality, 91);  // replaced
    EXPECT_EQ(Next(), (ImpressionSlot{101, 2}));

    // A capture that came back whole while Skip Finger was asked for is not kept.
    session_.SkipFinger();
    // Skip Finger aborts the pending 101_2 capture as well. The image that still arrives is
    // dropped, and the session pauses at the next finger's first slot.
    EXPECT_EQ(driver_.aborts, 2);
    session_.Captured(Image(80));
    EXPECT_FALSE(fs::exists(dir_ / "101_2.png"));
    EXPECT_EQ(session_.State(), SessionState::Paused);
    EXPECT_EQ(Next(), (ImpressionSlot{102, 1}));

    ASSERT_EQ(Start(), std::nullopt);
    session_.Stop();
    // Stop and Retake both wait for the pending capture. Once it returns, the session goes Idle
    // and drops its run. Only 101_1 was kept, because 101_2 was skipped and 102_1 aborted, hence
    // "1 of 6".
    session_.Retake();  // Stop outranks it
    session_.Captured(Without(JudgedCapture::Result::Failed, "aborted"));
    EXPECT_EQ(session_.State(), SessionState::Idle);
    EXPECT_EQ(session_.Run(), nullptr);
    EXPECT_EQ(LastNote(), "Stopped with 1 of 6 impressions kept");

    // Opened again, the folder goes on after its last impression.
    ASSERT_EQ(Start(), std::nullopt);
    // The resumed folder's last impression is 101_1, so it goes on at 101_2 even though that slot
    // was skipped before.
    EXPECT_EQ(Next(), (ImpressionSlot{101, 2}));
}

TEST_F(CollectionFlowTest, ResumesAfterTheLastImpressionAndTakesTheMissingOnesAtTheEnd) {
    {
        // The inner scope destroys this folder object before the session opens the same directory.
        auto opened = collect::CollectionFolder::Open(dir_);
        auto& folder = std::get<collect::CollectionFolder>(opened);
        for (ImpressionSlot slot : {ImpressionSlot{101, 1}, ImpressionSlot{101, 2}, ImpressionSlot{102, 1}})
            ASSERT_EQ(folder.Keep({slot, "t", 60, 30, "m", "r"}, std::vector<std::uint8_t>{1}), std::nullopt);
    }
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(session_.History().front(), "Collecting into " + dir_.string() + ": 3 of 6 impressions held");
    // It resumes after the last held slot (102_1) rather than filling the gap at 101_3 first.
    EXPECT_EQ(Next(), (ImpressionSlot{102, 2}));
    session_.Captured(Image(70));
    session_.Captured(Image(70));
    EXPECT_EQ(session_.State(), SessionState::Finished);
    // Reaching 102_3 finishes the run with 5 of 6 held. Complete stays false until the gap is
    // taken.
    EXPECT_FALSE(session_.Complete());
    EXPECT_EQ(session_.Guidance(),
              "The end of the set is reached with 5 of 6 impressions; missing 101_3. Start takes them.");
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(Next(), (ImpressionSlot{101, 3}));
    session_.Captured(Image(70));
    EXPECT_TRUE(session_.Complete());
}

TEST_F(CollectionFlowTest, WhatCannotStartOrBeWrittenIsSaid) {
    // With no fingers, Start refuses and the session stays Idle.
    plan_.fingers = 0;
    EXPECT_EQ(Start(), "The number of fingers must lie between 1 and 10000.");
    EXPECT_EQ(session_.State(), SessionState::Idle);
    plan_.fingers = 2;

    driver_.busy = true;
    const auto busy = Start();
    ASSERT_TRUE(busy);
    EXPECT_NE(busy->find("busy with the page's own capture"), std::string::npos);
    // A driver that refuses to start leaves the session Paused, with a message that names the
    // page's own capture.
    EXPECT_EQ(session_.State(), SessionState::Paused);
    driver_.busy = false;
    ASSERT_EQ(Start(), std::nullopt);

    // The manifest's name taken by a folder: the image is not kept, and the engineer is told once.
    fs::create_directories(dir_ / "collection.csv" / "inside");
    session_.Captured(Image(70));
    EXPECT_EQ(session_.State(), SessionState::Paused);
    const auto alert = session_.TakeAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->find("Impression 101_1 was not kept"), std::string::npos) << *alert;
    // TakeAlert hands the alert out once and then returns nothing.
    EXPECT_EQ(session_.TakeAlert(), std::nullopt);
    EXPECT_FALSE(fs::exists(dir_ / "101_1.png"));
    EXPECT_EQ(Next(), (ImpressionSlot{101, 1}));
}

}  // namespace
