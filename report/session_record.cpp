/*
 * Keeps a page's session record under one mutex. Captures arrive either through the check queue,
 * whose callback calls Insert with the session number taken when they were queued, or through
 * AddCapture, which first waits for that queue to drain. Insert numbers each capture, folds it
 * into the running totals and the timeline, and trims the capture and thumbnail deques to their
 * limits; the enrollment and identification calls keep their own deques the same way. Reset bumps
 * the session number so that anything still on its way from the queue is dropped, and Snapshot
 * waits for the queue before copying everything out.
 */
#include "report/session_record.h"

#include <algorithm>

#include "report/check_queue.h"

namespace report {

namespace {

// Deques hold the oldest first, so dropping from the front keeps the newest `limit` entries.
template <typename T> void KeepLatest(std::deque<T>& entries, std::size_t limit) {
    while (entries.size() > limit) entries.pop_front();
}

// Maps a quality to one of the 11 spread bins: 0-9 to bin 0, 95 to 9, and 100 alone to 10; values
// outside 0..100 are clamped first, so -5 lands in 0 and 130 in 10.
std::size_t SpreadBin(int quality) { return std::size_t(std::clamp(quality, 0, 100) / 10); }

}  // namespace

SessionRecord::SessionRecord()
    : start_(Clock::now()),
      checks_(std::make_unique<CheckQueue>([this](CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::uint64_t session) {
          Insert(std::move(entry), std::move(thumbnail), session);
      })) {}

SessionRecord::~SessionRecord() = default;

void SessionRecord::Reset(Clock::time_point start) {
    // The queue is cleared before the lock is taken; a capture it is already handing over can
    // still reach Insert, and the session bump below, made under the lock, makes Insert drop it.
    checks_->Clear();
    std::lock_guard lock(mutex_);
    ++session_;
    start_ = start;
    lastActivity_.reset();
    ++revision_;
    totals_ = {};
    timeline_.clear();
    // Back to one capture per point; AddToTimeline doubles this as the timeline fills.
    timelineSpan_ = 1;
    captures_.clear();
    lastImage_.reset();
    lastFailure_.reset();
    enrollments_.clear();
    enrollmentsTotal_ = 0;
    identifications_.clear();
    identificationsTotal_ = 0;
    thumbnails_.clear();
    if (observer_) observer_();
}

void SessionRecord::Touch(Clock::time_point when) {
    // Keeps the latest time seen, so an entry stamped earlier than one already recorded does not
    // move it back.
    if (!lastActivity_ || when > *lastActivity_) lastActivity_ = when;
}

void SessionRecord::AddToTimeline(const CaptureEntry& entry) {
    // A new point starts when the capture lies a full span past the first capture of the last
    // point.
    if (timeline_.empty() || entry.number - timeline_.back().firstNumber >= timelineSpan_) {
        if (timeline_.size() == kTimelinePoints) {
            // Full: every two neighbours become one point covering twice the captures.
            for (std::size_t i = 0; i < kTimelinePoints / 2; ++i) {
                // Pairs merge in place: slot i is written only after slots 2i and 2i+1, which are
                // at or beyond it, have been read. Each merged point keeps the first number of its
                // pair.
                TimelinePoint merged = timeline_[2 * i];
                const TimelinePoint& next = timeline_[2 * i + 1];
                merged.images += next.images;
                merged.checked += next.checked;
                merged.frameRates += next.frameRates;
                merged.qualitySum += next.qualitySum;
                merged.frameRateSum += next.frameRateSum;
                timeline_[i] = merged;
            }
            timeline_.resize(kTimelinePoints / 2);
            timelineSpan_ *= 2;
        }
        // Checked again because the merge widened the last point. Example: span 1 with points
        // 1..500 is full; capture 501 merges them into 250 points starting at 1, 3, ..., 499 with
        // span 2, and 501 - 499 = 2 still opens a new point.
        if (timeline_.empty() || entry.number - timeline_.back().firstNumber >= timelineSpan_)
            timeline_.push_back({entry.number, 0, 0, 0, 0, 0});
    }
    TimelinePoint& point = timeline_.back();
    // A failed capture adds its frame rate but no image; quality counts only the checked images.
    if (entry.Captured()) ++point.images;
    if (entry.Captured() && entry.checked) {
        ++point.checked;
        point.qualitySum += entry.checks.quality;
    }
    if (entry.frameRate) {
        ++point.frameRates;
        point.frameRateSum += *entry.frameRate;
    }
}

void SessionRecord::QueueCapture(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::optional<ImageToCheck> image) {
    // The session number is read now, so a Reset before the queue reaches this capture makes
    // Insert discard it.
    checks_->Push(std::move(entry), std::move(thumbnail), image, session_.load());
}

void SessionRecord::AddCapture(CaptureEntry entry, std::optional<Thumbnail> thumbnail) {
    // Waiting first makes this capture land after every one already queued, so the numbers follow
    // the order of the calls.
    checks_->WaitUntilDone();
    Insert(std::move(entry), std::move(thumbnail), session_.load());
}

void SessionRecord::Insert(CaptureEntry entry, std::optional<Thumbnail> thumbnail, std::uint64_t session) {
    std::lock_guard lock(mutex_);
    // A capture queued before the last Reset belongs to a session already cleared.
    if (session != session_.load()) return;
    // Numbers run 1, 2, 3, ... in the order captures are recorded, failed ones included.
    entry.number = ++totals_.captures;
    Touch(entry.time);
    ++revision_;
    if (!entry.Captured()) {
        ++totals_.failed;
        // The last failure stays shown until an image comes, which clears it below.
        lastFailure_ = entry.failure;
    } else {
        lastFailure_.reset();
        const bool known = entry.verdict >= 0 && entry.verdict < kVerdictKinds;
        // Verdicts outside 0..7 go to the extra last slot: -1 and 9 both count there.
        ++totals_.verdicts[known ? std::size_t(entry.verdict) : std::size_t(kVerdictKinds)];
        if (entry.checked) {
            ++totals_.qualitySpread[SpreadBin(entry.checks.quality)];
            totals_.qualitySum += entry.checks.quality;
            if (entry.checks.HasDefects()) ++totals_.withDefects;
            lastImage_ = entry.checks;
        } else {
            // Unchecked images count in the verdicts but stay out of the quality sum and spread.
            ++totals_.unchecked;
        }
    }
    if (entry.frameRate) {
        ++totals_.frameRates;
        totals_.frameRateSum += *entry.frameRate;
    }
    // Thumbnails are kept only for saved images, keyed by the capture number just assigned, so the
    // report can match each one to its row.
    if (!entry.savedBitmap.empty()) {
        ++totals_.saved;
        if (thumbnail) {
            thumbnails_.emplace_back(entry.number, std::move(*thumbnail));
            KeepLatest(thumbnails_, kThumbnailsKept);
        }
    }
    // The timeline is fed before the entry is moved into the deque.
    AddToTimeline(entry);
    captures_.push_back(std::move(entry));
    KeepLatest(captures_, kCapturesKept);
    if (observer_) observer_();
}

void SessionRecord::SetObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void SessionRecord::BeginEnrollment(std::int32_t enrollType) {
    std::lock_guard lock(mutex_);
    EnrollmentAttempt attempt;
    // The number counts every attempt, including those the deque later drops, so the report can
    // show how many of all it keeps.
    attempt.number = ++enrollmentsTotal_;
    // The end starts equal to the start, so an attempt still running has a time there.
    attempt.start = attempt.end = Clock::now();
    attempt.enrollType = enrollType;
    Touch(attempt.start);
    enrollments_.push_back(std::move(attempt));
    KeepLatest(enrollments_, kAttemptsKept);
}

void SessionRecord::AddEnrollmentCapture(bool kept) {
    std::lock_guard lock(mutex_);
    // Only the newest attempt is fed, and only while it runs; with none begun or the last one
    // finished, the call is ignored.
    if (enrollments_.empty() || enrollments_.back().finished) return;
    ++(kept ? enrollments_.back().capturesKept : enrollments_.back().capturesRejected);
}

void SessionRecord::AddRefusal(Refusal refusal) {
    std::lock_guard lock(mutex_);
    if (enrollments_.empty() || enrollments_.back().finished) return;
    auto& refusals = enrollments_.back().refusals;
    // A loop refused over and over keeps its first refusals and a count of the rest.
    if (refusals.size() < kScoresKept) refusals.push_back(std::move(refusal));
    else refusals.back() = {"...", "further refusals not kept"};
}

void SessionRecord::EndEnrollment(bool built, std::string outcome) {
    std::lock_guard lock(mutex_);
    // A second EndEnrollment, or one without a begun attempt, changes nothing.
    if (enrollments_.empty() || enrollments_.back().finished) return;
    EnrollmentAttempt& attempt = enrollments_.back();
    attempt.end = Clock::now();
    attempt.finished = true;
    attempt.built = built;
    attempt.outcome = std::move(outcome);
    Touch(attempt.end);
}

void SessionRecord::AddIdentification(Identification identification) {
    std::lock_guard lock(mutex_);
    identification.number = ++identificationsTotal_;
    // Only the scores are cut; recordsTried stays whole, so the report can tell how many scores
    // were not kept.
    if (identification.scores.size() > kScoresKept) identification.scores.resize(kScoresKept);
    Touch(identification.time);
    identifications_.push_back(std::move(identification));
    KeepLatest(identifications_, kAttemptsKept);
}

std::optional<halvard::quality::ImageChecks> SessionRecord::LastImage() const {
    std::lock_guard lock(mutex_);
    return lastImage_;
}

std::optional<std::string> SessionRecord::LastFailure() const {
    std::lock_guard lock(mutex_);
    return lastFailure_;
}

std::uint64_t SessionRecord::Revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

SessionSnapshot SessionRecord::Snapshot() const {
    // Waiting first means that every capture queued before this call is in the copy.
    checks_->WaitUntilDone();
    std::lock_guard lock(mutex_);
    SessionSnapshot snapshot;
    snapshot.start = start_;
    snapshot.lastActivity = lastActivity_;
    snapshot.totals = totals_;
    snapshot.timeline = timeline_;
    // The deques are copied into vectors, oldest first.
    snapshot.captures.assign(captures_.begin(), captures_.end());
    snapshot.enrollments.assign(enrollments_.begin(), enrollments_.end());
    snapshot.identifications.assign(identifications_.begin(), identifications_.end());
    snapshot.enrollmentsTotal = enrollmentsTotal_;
    snapshot.identificationsTotal = identificationsTotal_;
    snapshot.thumbnails.assign(thumbnails_.begin(), thumbnails_.end());
    return snapshot;
}

}  // namespace report
