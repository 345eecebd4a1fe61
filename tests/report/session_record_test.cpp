// The page's session record: what it keeps of captures, enrollment attempts
// and identifications, its bounds for a session left running for days, and
// Reset.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>

#include "quality/image_checks.h"

#include "report/session_record.h"
#include "report/thumbnail.h"

namespace {

using report::CaptureEntry;
using report::SessionRecord;

// Builds an image capture stamped with the current time, with a fixed width of 256 px and the
// given quality, verdict, saved file name and frame rate; passing std::nullopt for fps makes a
// capture without a frame rate, which the frame rate total then leaves out.
CaptureEntry Image(int quality, int verdict = 0, std::string saved = {}, std::optional<int> fps = 250) {
    CaptureEntry entry;
    entry.time = report::Clock::now();
    entry.verdict = verdict;
    entry.frameRate = fps;
    entry.checks.quality = quality;
    entry.checks.widthPx = 256;
    entry.savedBitmap = std::move(saved);
    return entry;
}

// A failed capture carries only its failure code: it has no time, no checks and no picture, so it
// adds to the failed total and never becomes the last image.
CaptureEntry Failure(std::string code) {
    CaptureEntry entry;
    entry.failure = std::move(code);
    return entry;
}

// The smallest picture worth keeping: two pixels, one black and one white, so a test can tell
// whether the record kept a thumbnail.
report::Thumbnail Picture() { return {2, 1, {0, 255}}; }

// Five captures are added: quality 80 saved, a failure, quality 30 with verdict 5, quality 55 with
// verdict 42 and no frame rate, and quality 100 with a stuck row.
TEST(SessionRecord, KeepsCapturesWithTheirChecksAndCountsThem) {
    SessionRecord record;
    EXPECT_FALSE(record.LastImage());
    record.AddCapture(Image(80, 0, "0005.bmp"), Picture());
    record.AddCapture(Failure("0xFFFFF9F2(-1550)"));
    record.AddCapture(Image(30, 5));
    // A verdict outside 0 to kVerdictKinds - 1 is not dropped; it is counted in the extra slot at
    // index kVerdictKinds, as the check below shows.
    record.AddCapture(Image(55, 42, {}, std::nullopt));  // an unknown verdict, no frame rate (enrollment)
    auto stuck = Image(100);
    stuck.checks.stuckRows = {7};
    record.AddCapture(stuck);

    const auto s = record.Snapshot();
    ASSERT_EQ(s.captures.size(), 5u);
    EXPECT_EQ(s.captures[0].number, 1u);
    EXPECT_EQ(s.captures[0].savedBitmap, "0005.bmp");
    EXPECT_EQ(s.captures[1].failure, "0xFFFFF9F2(-1550)");
    EXPECT_EQ(s.totals.captures, 5u);
    EXPECT_EQ(s.totals.failed, 1u);
    EXPECT_EQ(s.totals.saved, 1u);
    EXPECT_EQ(s.totals.withDefects, 1u);
    // Verdict 0 is counted twice, for quality 80 and quality 100; verdict 5 once, for quality 30;
    // the failure has no verdict.
    EXPECT_EQ(s.totals.verdicts[0], 2u);
    EXPECT_EQ(s.totals.verdicts[5], 1u);
    EXPECT_EQ(s.totals.verdicts[report::kVerdictKinds], 1u);
    // The spread buckets by tens, so quality 80 lands in bucket 8, 30 in 3 and 100 in 10; quality
    // 55 lands in bucket 5, which this test does not check.
    EXPECT_EQ(s.totals.qualitySpread[8], 1u);   // 80
    EXPECT_EQ(s.totals.qualitySpread[3], 1u);   // 30
    EXPECT_EQ(s.totals.qualitySpread[10], 1u);  // 100
    EXPECT_DOUBLE_EQ(s.totals.qualitySum, 80 + 30 + 55 + 100);
    // Three of the four images have a frame rate; the enrollment-like capture with std::nullopt
    // and the failure have none.
    EXPECT_EQ(s.totals.frameRates, 3u);
    ASSERT_EQ(s.thumbnails.size(), 1u);
    // A thumbnail is paired with its capture number, here 1, so the report can find the picture
    // for a table row.
    EXPECT_EQ(s.thumbnails[0].first, 1u);
    // The last image, not the last capture: a failure brings no image.
    ASSERT_TRUE(record.LastImage());
    EXPECT_EQ(record.LastImage()->quality, 100);
}

// 25,000 captures: each one with i % 100 == 99 is a failure (250 in all), and each image with an
// even i is saved, so the kept lists overflow many times while the totals must stay exact.
TEST(SessionRecord, StaysBoundedOverALongSessionWhileTotalsCoverEveryCapture) {
    SessionRecord record;
    constexpr int kCaptures = 25'000;
    for (int i = 0; i < kCaptures; ++i) {
        if (i % 100 == 99)
            record.AddCapture(Failure("timeout"));
        else
            record.AddCapture(Image(i % 101, i % 8, i % 2 == 0 ? "x.bmp" : std::string(), 100 + i % 50), Picture());
    }
    const auto s = record.Snapshot();
    EXPECT_EQ(s.totals.captures, std::uint64_t(kCaptures));
    // Only the newest kCapturesKept captures are kept, and they keep their session-wide numbers;
    // for example, with 1,000 kept the front would be number 24,001.
    ASSERT_EQ(s.captures.size(), report::kCapturesKept);
    EXPECT_EQ(s.captures.front().number, std::uint64_t(kCaptures) - report::kCapturesKept + 1);
    EXPECT_EQ(s.captures.back().number, std::uint64_t(kCaptures));
    EXPECT_EQ(s.thumbnails.size(), report::kThumbnailsKept);
    // The last capture (i = 24,999) is a failure, so the newest thumbnail belongs to i = 24,998,
    // the last saved image, which is number 24,999.
    EXPECT_EQ(s.thumbnails.back().first, std::uint64_t(kCaptures) - 1);  // the last saved one

    // The timeline covers the whole session in at most kTimelinePoints points.
    ASSERT_LE(s.timeline.size(), report::kTimelinePoints);
    // The timeline must stay at least half full, so coarsening it keeps enough points to draw a
    // useful chart.
    ASSERT_GE(s.timeline.size(), report::kTimelinePoints / 2);
    // The first point still starts at capture 1, so the early part of the session is never dropped
    // from the timeline.
    EXPECT_EQ(s.timeline.front().firstNumber, 1u);
    std::uint64_t images = 0, rates = 0;
    double qualitySum = 0;
    for (std::size_t i = 0; i < s.timeline.size(); ++i) {
        images += s.timeline[i].images;
        rates += s.timeline[i].frameRates;
        qualitySum += s.timeline[i].qualitySum;
        if (i > 0) {
            // Points are in capture order and never share a first capture number.
            EXPECT_GT(s.timeline[i].firstNumber, s.timeline[i - 1].firstNumber);
        }
    }
    // Summing over the points gives back the session totals, so each image is counted in exactly
    // one point: 25,000 captures minus 250 failures gives 24,750 images.
    EXPECT_EQ(images, s.totals.captures - s.totals.failed);
    EXPECT_EQ(rates, s.totals.frameRates);
    EXPECT_DOUBLE_EQ(qualitySum, s.totals.qualitySum);
    // Every image lands in one verdict slot, the extra slot included, so the verdict counts add up
    // to the image count.
    const auto verdicts = std::accumulate(s.totals.verdicts.begin(), s.totals.verdicts.end(), std::uint64_t{0});
    EXPECT_EQ(verdicts, images);
}

// One attempt gets two kept captures, one rejected capture and a refusal, then ends built; the
// calls after EndEnrollment test that a finished attempt no longer changes.
TEST(SessionRecord, EnrollmentAttemptsKeepTheirCapturesRefusalsAndOutcome) {
    SessionRecord record;
    record.BeginEnrollment(23);
    record.AddEnrollmentCapture(true);
    record.AddEnrollmentCapture(false);
    record.AddEnrollmentCapture(true);
    record.AddRefusal({"EnrollType= 23, Ret= 0xFFFFF9F9(-1543)", "the captures do not agree"});
    record.EndEnrollment(true, "template built, Minutia Value = 41");
    // Nothing lands in a finished attempt.
    record.AddEnrollmentCapture(true);
    record.AddRefusal({"late", "late"});
    // A second EndEnrollment neither reopens the attempt nor overwrites its outcome or built flag.
    record.EndEnrollment(false, "again");
    // The second attempt is begun and left open, so it shows as not finished.
    record.BeginEnrollment(24);

    const auto s = record.Snapshot();
    ASSERT_EQ(s.enrollments.size(), 2u);
    const auto& first = s.enrollments[0];
    EXPECT_EQ(first.enrollType, 23);
    EXPECT_EQ(first.capturesKept, 2);
    EXPECT_EQ(first.capturesRejected, 1);
    ASSERT_EQ(first.refusals.size(), 1u);
    EXPECT_EQ(first.refusals[0].reason, "the captures do not agree");
    EXPECT_TRUE(first.finished);
    EXPECT_TRUE(first.built);
    EXPECT_EQ(first.outcome, "template built, Minutia Value = 41");
    EXPECT_FALSE(s.enrollments[1].finished);
    EXPECT_EQ(s.enrollmentsTotal, 2u);

    // kAttemptsKept + 5 more attempts push out the oldest ones, while enrollmentsTotal keeps
    // counting all of them: 2 + kAttemptsKept + 5.
    for (std::size_t i = 0; i < report::kAttemptsKept + 5; ++i) record.BeginEnrollment(23);
    EXPECT_EQ(record.Snapshot().enrollments.size(), report::kAttemptsKept);
    EXPECT_EQ(record.Snapshot().enrollmentsTotal, report::kAttemptsKept + 7);
}

TEST(SessionRecord, IdentificationsKeepTheirFirstScores) {
    SessionRecord record;
    report::Identification id;
    id.recordsTried = 300;
    // 300 scores are given, more than the record keeps, so the list is cut to its first
    // kScoresKept scores while recordsTried still says 300.
    id.scores.assign(300, 7);
    id.bestScore = 90;
    id.matched = true;
    id.matchedName = "J\xF6rg";
    record.AddIdentification(id);
    const auto s = record.Snapshot();
    ASSERT_EQ(s.identifications.size(), 1u);
    EXPECT_EQ(s.identifications[0].scores.size(), report::kScoresKept);
    EXPECT_EQ(s.identifications[0].recordsTried, 300u);
    // Identifications are numbered from 1, apart from capture numbers.
    EXPECT_EQ(s.identifications[0].number, 1u);
}

// One capture, one open attempt and one empty identification are recorded, then Reset gets a start
// time 5 s ahead, so the test can tell the given start from the current time.
TEST(SessionRecord, ResetStartsANewSessionAndNumbersFromOne) {
    SessionRecord record;
    record.AddCapture(Image(50, 0, "0001.bmp"), Picture());
    record.BeginEnrollment(23);
    record.AddIdentification({});
    const auto revision = record.Revision();
    const auto start = report::Clock::now() + std::chrono::seconds(5);
    record.Reset(start);
    // Reset changes the revision, so any view that polls Revision sees that the session changed
    // and draws it again.
    EXPECT_NE(record.Revision(), revision);
    EXPECT_FALSE(record.LastImage());
    auto s = record.Snapshot();
    EXPECT_EQ(s.start, start);
    // A new session has no last activity until something is recorded.
    EXPECT_FALSE(s.lastActivity);
    EXPECT_TRUE(s.captures.empty());
    EXPECT_TRUE(s.timeline.empty());
    EXPECT_TRUE(s.thumbnails.empty());
    EXPECT_TRUE(s.enrollments.empty());
    EXPECT_TRUE(s.identifications.empty());
    EXPECT_EQ(s.totals.captures, 0u);
    record.AddCapture(Image(60));
    s = record.Snapshot();
    // Numbering starts again at 1 after Reset, and the first capture opens a new timeline point.
    EXPECT_EQ(s.captures.front().number, 1u);
    EXPECT_EQ(s.timeline.size(), 1u);
}

// Ridges as a reader draws them: grey stripes across a 64 x 96 frame.
std::vector<std::uint8_t> Stripes(int phase) {
    // Pixel (x, y) is stored at y * 64 + x; the sine keeps values between 28 and 228, and the
    // phase shifts the stripes so two frames differ.
    std::vector<std::uint8_t> pixels(64 * 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) pixels[std::size_t(y * 64 + x)] = std::uint8_t(128 + 100 * std::sin((x + y + phase) * 0.7));
    return pixels;
}

// Width 64, height 96 and minutiae 20 go with the pixels; the later test reads the 20 back as
// checks.minutiae.
report::ImageToCheck ToCheck(const std::vector<std::uint8_t>& pixels) { return {pixels, 64, 96, 500, 20}; }

// Holds the record's thread inside its first capture until Release, so that
// what comes meanwhile waits in the queue.
struct HeldThread {
    // The mutex guards inside and released, and the condition variable wakes both the held record
    // thread and the waiting test thread.
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false, released = false;

    // Only the first call blocks: it marks inside, wakes WaitInside and waits for Release; once
    // released, each later call returns at once, so the record thread never stops again.
    std::function<void()> Observer() {
        return [this] {
            std::unique_lock lock(mutex);
            if (released) return;
            inside = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        };
    }
    // Returns once the record thread is held in the observer, so the test knows the first capture
    // is taken off the queue and the queue is empty.
    void WaitInside() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return inside; });
    }
    // Setting released under the lock before notify_all means the held thread cannot miss the
    // wake-up.
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

// Two images are queued for checking with a failure between them, then one capture is added
// directly; the snapshot must list all four in the order they were given.
TEST(SessionRecordQueue, ChecksEachQueuedImageAndRecordsCapturesInTheirOrder) {
    SessionRecord record;
    const auto first = Stripes(0), second = Stripes(3);
    record.QueueCapture(Image(0), std::nullopt, ToCheck(first));
    record.QueueCapture(Failure("0xFFFFF9F2(-1550)"));
    record.QueueCapture(Image(0, 0, "0001.bmp"), Picture(), ToCheck(second));
    // AddCapture does not overtake the queued captures: it is recorded as capture 4, after the
    // queued ones.
    record.AddCapture(Image(42));  // after the queued ones

    const auto s = record.Snapshot();
    ASSERT_EQ(s.captures.size(), 4u);
    const auto expected = halvard::quality::CheckImage(first, 64, 96, 500, 20);
    EXPECT_GT(expected.areaShare, 0.5);  // the stripes are ridges
    // The record's checks must equal a direct CheckImage of the same pixels, so the queue runs the
    // same check with the same size and minutiae.
    EXPECT_EQ(halvard::quality::StatusText(s.captures[0].checks), halvard::quality::StatusText(expected));
    EXPECT_DOUBLE_EQ(s.captures[0].checks.valleyGrey, expected.valleyGrey);
    EXPECT_TRUE(s.captures[0].checked);
    EXPECT_EQ(s.captures[1].failure, "0xFFFFF9F2(-1550)");
    EXPECT_EQ(s.captures[2].checks.quality, halvard::quality::CheckImage(second, 64, 96, 500, 20).quality);
    EXPECT_EQ(s.captures[3].checks.quality, 42);
    ASSERT_EQ(s.thumbnails.size(), 1u);
    // Only the third capture came with a picture, so the only thumbnail is paired with number 3.
    EXPECT_EQ(s.thumbnails[0].first, 3u);
    EXPECT_EQ(s.totals.unchecked, 0u);
}

// While the first image is held in the observer, kImagesWaiting + 3 more are queued; the queue
// holds kImagesWaiting, so the three oldest waiting images must be recorded without checks.
TEST(SessionRecordQueue, ChecksFallingBehindLetTheOldestWaitingImagesGoAndCountThem) {
    SessionRecord record;
    HeldThread held;
    record.SetObserver(held.Observer());
    const auto pixels = Stripes(0);
    record.QueueCapture(Image(0), std::nullopt, ToCheck(pixels));
    held.WaitInside();  // the first is checked; the next ones wait
    constexpr std::size_t kLetGo = 3;
    // Images queued as captures 2 to kImagesWaiting + 4; the queue lets go of captures 2, 3 and 4,
    // the oldest three.
    for (std::size_t i = 0; i < report::kImagesWaiting + kLetGo; ++i) record.QueueCapture(Image(0), std::nullopt, ToCheck(pixels));
    held.Release();

    const auto s = record.Snapshot();
    ASSERT_EQ(s.captures.size(), report::kImagesWaiting + kLetGo + 1);
    EXPECT_EQ(s.totals.unchecked, kLetGo);
    for (std::size_t i = 0; i < s.captures.size(); ++i) {
        // Indexes 1 to 3 are captures 2 to 4, the ones let go; the first capture, held in the
        // observer, was already checked.
        const bool letGo = i >= 1 && i <= kLetGo;
        EXPECT_EQ(s.captures[i].checked, !letGo) << i;
        // An image that is let go still reports the size and minutiae it came with; only the
        // quality figures stay unset.
        EXPECT_EQ(s.captures[i].checks.widthPx, 64);  // the size is known either way
        EXPECT_EQ(s.captures[i].checks.minutiae, 20);
        EXPECT_EQ(s.captures[i].checks.quality > 0, !letGo) << i;
    }
    // The quality figures leave out what was not checked; the newest image is always checked.
    EXPECT_EQ(std::accumulate(s.totals.qualitySpread.begin(), s.totals.qualitySpread.end(), std::uint64_t{0}),
              report::kImagesWaiting + 1);
    ASSERT_TRUE(record.LastImage());
    EXPECT_GT(record.LastImage()->quality, 0);
}

// One image is held inside the record thread while a second image and a failure wait in the queue;
// Reset must drop both, and the next capture starts again at number 1.
TEST(SessionRecordQueue, ResetDropsCapturesStillWaitingForTheirChecks) {
    SessionRecord record;
    HeldThread held;
    record.SetObserver(held.Observer());
    const auto pixels = Stripes(0);
    record.QueueCapture(Image(0), std::nullopt, ToCheck(pixels));
    held.WaitInside();
    record.QueueCapture(Image(0), std::nullopt, ToCheck(pixels));
    record.QueueCapture(Failure("timeout"));
    // Reset runs on its own thread because it blocks until the held capture is recorded; calling
    // it on the test thread would wait for a Release that never comes.
    std::thread clear([&] { record.Reset(); });  // waits for the capture being recorded
    // The pause lets Reset start before the held capture is released, so the test covers a Reset
    // that arrives while a capture is being recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held.Release();
    clear.join();
    record.QueueCapture(Image(0), std::nullopt, ToCheck(pixels));

    const auto s = record.Snapshot();
    // The held capture, the waiting image and the failure all belong to the old session; only the
    // capture queued after Reset remains.
    ASSERT_EQ(s.captures.size(), 1u);
    EXPECT_EQ(s.captures[0].number, 1u);
    EXPECT_EQ(s.totals.captures, 1u);
}

TEST(Thumbnail, ShrinksToItsHeightWithThePictureUpright) {
    // 4 x 200 capture, row 0 the bottom row: the bottom half black, the top half white.
    std::vector<std::uint8_t> pixels(4 * 200, 0);
    // Rows 100 to 199 are white; with row 0 at the bottom, the upper half of the picture is white.
    std::fill(pixels.begin() + 4 * 100, pixels.end(), 255);
    // A 4 x 200 picture scaled to kThumbnailHeight rows keeps its narrow shape: 4 px wide becomes
    // 1 px, as the check on width shows.
    const report::Thumbnail t = report::MakeThumbnail(pixels, 4, 200);
    EXPECT_EQ(t.height, report::kThumbnailHeight);
    EXPECT_EQ(t.width, 1);
    ASSERT_EQ(t.pixels.size(), std::size_t(t.height));
    // The rows are turned over: the first output row comes from the white top of the capture and
    // the last from the black bottom.
    EXPECT_EQ(t.pixels.front(), 255);  // top row first
    EXPECT_EQ(t.pixels.back(), 0);
    // A small image keeps its size; a short buffer or no size gives nothing.
    EXPECT_EQ(report::MakeThumbnail(std::vector<std::uint8_t>(6, 9), 3, 2).pixels, std::vector<std::uint8_t>(6, 9));
    // Five bytes cannot fill 3 x 2 pixels, so the thumbnail is empty instead of reading past the
    // buffer.
    EXPECT_TRUE(report::MakeThumbnail(std::vector<std::uint8_t>(5), 3, 2).pixels.empty());
    EXPECT_TRUE(report::MakeThumbnail({}, 0, 0).pixels.empty());
}

}  // namespace
