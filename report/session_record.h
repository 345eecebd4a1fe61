// What a page did since it was set up or last cleared: every capture with
// its checks, every enrollment attempt with its refusals, every
// identification with its scores. Written by the page's worker threads and
// handlers, read by the status bar and Save Report. Captured images are
// checked on the record's own thread (check_queue.h), off the capture loop.
//
// Bounded for a session left looping for days: totals, the verdict counts,
// the quality spread and a timeline of fixed length (neighbouring points
// merge as it fills) cover every capture; the tables keep the latest
// kCapturesKept captures, kAttemptsKept enrollment attempts and
// identifications (each with its first kScoresKept scores) and the pictures
// of the latest kThumbnailsKept saved images.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quality/image_checks.h"
#include "report/thumbnail.h"

namespace report {

using Clock = std::chrono::system_clock;

inline constexpr std::size_t kCapturesKept = 10000;
inline constexpr std::size_t kAttemptsKept = 1000;
inline constexpr std::size_t kScoresKept = 100;
inline constexpr std::size_t kThumbnailsKept = 100;
inline constexpr std::size_t kTimelinePoints = 500;
// Images waiting for their checks; under a sensor faster than the checks the
// oldest waiting one is recorded without them (check_queue.h).
inline constexpr std::size_t kImagesWaiting = 16;
// Swipe verdicts 0..7 as the sensor names them; anything else counts as "other".
inline constexpr int kVerdictKinds = 8;

struct CaptureEntry {
    std::uint64_t number = 0;  // 1 for the session's first capture (set by the record)
    Clock::time_point time;
    bool enrollment = false;   // taken by the enrollment loop (no frame rate is asked there)
    std::int32_t iteration = 0;
    std::string failure;       // the failure code as the log shows it; empty when an image came
    std::optional<std::int32_t> frameRate;
    float swipeSpeed = 0;      // cm/s
    std::int32_t verdict = 0;
    halvard::quality::ImageChecks checks;
    // False when the checks fell behind the sensor and let this image go with
    // its size and minutiae only.
    bool checked = true;
    std::string savedBitmap;   // the file name the image was saved under; empty when not saved

    bool Captured() const { return failure.empty(); }
};

// A captured image whose checks the record makes on a thread of its own.
struct ImageToCheck {
    std::span<const std::uint8_t> pixels;  // as the capture buffer holds them (copied at once)
    int width = 0, height = 0;
    int dpi = 0;       // the module's resolution
    int minutiae = 0;  // in the capture's features
};

struct Refusal {
    std::string resultLine;  // the template result as the log shows it
    std::string reason;      // what the library's reason means
};

struct EnrollmentAttempt {
    std::uint64_t number = 0;
    Clock::time_point start, end;
    std::int32_t enrollType = 0;
    int capturesKept = 0;      // swipes that went into a slot
    int capturesRejected = 0;  // swipes the sensor's verdict turned away
    std::vector<Refusal> refusals;
    bool finished = false;
    bool built = false;
    std::string outcome;  // e.g. "template built, Minutia Value = 41"
};

struct Identification {
    std::uint64_t number = 0;
    Clock::time_point time;
    std::uint64_t recordsTried = 0;
    std::vector<std::int32_t> scores;  // in file order, the first kScoresKept
    std::optional<std::int32_t> bestScore;
    bool matched = false;
    std::string matchedName;  // Latin-1, as the template file holds it
    std::string failure;      // why no record was tried (or not all were)
};

// Counts over every capture of the session.
struct CaptureTotals {
    std::uint64_t captures = 0;  // failed ones included
    std::uint64_t failed = 0;
    std::uint64_t saved = 0;
    std::array<std::uint64_t, kVerdictKinds + 1> verdicts{};  // last: other values
    std::array<std::uint64_t, 11> qualitySpread{};            // 0-9, 10-19, ... 90-99, 100
    std::uint64_t withDefects = 0;
    std::uint64_t unchecked = 0;  // images the checks let go (the quality figures leave them out)
    double qualitySum = 0, frameRateSum = 0;
    std::uint64_t frameRates = 0;  // captures with a frame rate
};

// One point of the session timeline: the means over `captures` neighbouring captures.
struct TimelinePoint {
    std::uint64_t firstNumber = 0;
    std::uint64_t images = 0, checked = 0, frameRates = 0;  // quality: over the checked images
    double qualitySum = 0, frameRateSum = 0;
};

struct SessionSnapshot {
    Clock::time_point start;
    std::optional<Clock::time_point> lastActivity;
    CaptureTotals totals;
    std::vector<TimelinePoint> timeline;
    std::vector<CaptureEntry> captures;  // oldest first
    std::vector<EnrollmentAttempt> enrollments;
    std::vector<Identification> identifications;
    std::uint64_t enrollmentsTotal = 0, identificationsTotal = 0;
    std::vector<std::pair<std::uint64_t, Thumbnail>> thumbnails;  // capture number, picture
};

class CheckQueue;

class SessionRecord {
public:
    SessionRecord();
    ~SessionRecord();
    SessionRecord(const SessionRecord&) = delete;
    SessionRecord& operator=(const SessionRecord&) = delete;

    // A new session: everything recorded so far goes (page set-up, Clear),
    // and so do captures still waiting for their checks.
    void Reset(Clock::time_point start = Clock::now());

    // Queues a capture and returns at once: the record's own thread checks
    // the image (the entry's checks are filled in there) and records it after
    // the captures queued before it. Without an image (a failed capture) it
    // is recorded as it is, in its turn. A thumbnail is kept when the image
    // was saved.
    void QueueCapture(CaptureEntry entry, std::optional<Thumbnail> thumbnail = std::nullopt,
                      std::optional<ImageToCheck> image = std::nullopt);
    // Records a capture with the checks it carries, after those queued.
    void AddCapture(CaptureEntry entry, std::optional<Thumbnail> thumbnail = std::nullopt);

    // An enrollment attempt: begun by the loop, then fed until it ends.
    void BeginEnrollment(std::int32_t enrollType);
    void AddEnrollmentCapture(bool kept);
    void AddRefusal(Refusal refusal);
    void EndEnrollment(bool built, std::string outcome);

    void AddIdentification(Identification identification);

    // The checks of the session's last image and a number that changes with
    // every capture recorded (so a view redraws only on news).
    std::optional<halvard::quality::ImageChecks> LastImage() const;
    // Why the session's last capture brought no image (its failure as
    // recorded); nothing when it brought one or none was taken.
    std::optional<std::string> LastFailure() const;
    std::uint64_t Revision() const;

    // Everything recorded, once the captures queued before the call are in.
    SessionSnapshot Snapshot() const;

    // Called (on the thread that recorded) after every capture recorded and
    // every Reset, while the record is locked: it must only hand the news on
    // (post an event), never call back into the record. Clearing it
    // guarantees no call runs afterwards.
    void SetObserver(std::function<void()> observer);

private:
    // Records a capture of the session `session` (none of an earlier one).
    void Insert(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::uint64_t session);
    void AddToTimeline(const CaptureEntry& entry);
    void Touch(Clock::time_point when);

    mutable std::mutex mutex_;
    std::function<void()> observer_;
    Clock::time_point start_;
    std::optional<Clock::time_point> lastActivity_;
    std::uint64_t revision_ = 0;
    CaptureTotals totals_;
    std::vector<TimelinePoint> timeline_;
    std::uint64_t timelineSpan_ = 1;  // captures per timeline point
    std::deque<CaptureEntry> captures_;
    std::optional<halvard::quality::ImageChecks> lastImage_;
    std::optional<std::string> lastFailure_;
    std::deque<EnrollmentAttempt> enrollments_;
    std::uint64_t enrollmentsTotal_ = 0;
    std::deque<Identification> identifications_;
    std::uint64_t identificationsTotal_ = 0;
    std::deque<std::pair<std::uint64_t, Thumbnail>> thumbnails_;
    std::atomic<std::uint64_t> session_{0};  // counts Resets: a queued capture belongs to the session it was queued in
    std::unique_ptr<CheckQueue> checks_;     // last: its thread stops before the record goes
};

}  // namespace report
