#include "fprint_sensor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "enrollment.h"
#include "image_placement.h"
#include "matcher.h"
#include "minutia_features.h"
#include "reasons.h"

namespace halvard::fprint {
namespace {

using Clock = std::chrono::steady_clock;
using fingerprint::FeatureSet;

// Opening a reader takes libfprint a moment (USB set-up, firmware checks).
constexpr auto kOpenWait = std::chrono::seconds(15);
// Every device call fails so when libfprint's thread could not start.
const ReaderFailure kNoLoop{HSR_GeneralFailure, "another event loop runs on GLib's default main context; libfprint cannot run beside it"};
// How often a capture looks for a reader that is gone.
constexpr auto kDeviceRecheck = std::chrono::milliseconds(100);
// How long teardown waits for a capture on another thread to return (an
// aborted one returns within kCancelGrace, given up if libfprint holds it).
constexpr auto kCaptureGrace = std::chrono::seconds(2);
// How often a wait for libfprint looks for an abort.
constexpr auto kAbortCheck = std::chrono::milliseconds(50);
// How long libfprint may take to end a cancelled capture before the capture
// is given up: an aborted page is idle again well within a second.
constexpr auto kCancelGrace = std::chrono::milliseconds(500);

thread_local std::string t_failureText;

int32_t Verdict(FpDeviceRetry retry) {
    // libfprint asks to centre the finger without saying which way: the
    // pages' "too right"/"too left" would guess, so it counts as a bad read.
    return retry == FP_DEVICE_RETRY_TOO_SHORT ? HSV_TooShort : HSV_BadQuality;
}

int32_t FrameRate(Clock::duration readTime) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(readTime).count();
    return static_cast<int32_t>(std::clamp<long long>(us > 0 ? (1000000 + us / 2) / us : 1000, 1, 1000));
}

HalvardReason RefusalReason(fingerprint::EnrollRefusal refusal) {
    switch (refusal) {
    case fingerprint::EnrollRefusal::FirstOdd: return HSR_EnrollFirstOdd;
    case fingerprint::EnrollRefusal::SecondOdd: return HSR_EnrollSecondOdd;
    case fingerprint::EnrollRefusal::ThirdOdd: return HSR_EnrollThirdOdd;
    default: return HSR_EnrollNoAgreement;
    }
}

}  // namespace

FprintSensor::FprintSensor() {
    loop_.Run([this] { reader_ = std::make_unique<Reader>(); });
}

FprintSensor::~FprintSensor() {
    // A capture still pending on another thread is aborted and has left
    // before the reader and this object go.
    SensorAbort();
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kCaptureGrace, [this] { return !capturing_; });
    }
    loop_.Run([this] { reader_.reset(); });
}

std::vector<DeviceDescription> FprintSensor::Devices() {
    std::vector<DeviceDescription> devices;
    loop_.Run([&] { devices = reader_->Devices(); });
    return devices;
}

const std::string& FprintSensor::FailureText() { return t_failureText; }
void FprintSensor::ClearFailureText() { t_failureText.clear(); }
void FprintSensor::SetFailureText(std::string text) { t_failureText = std::move(text); }

int32_t FprintSensor::Failed(const ReaderFailure& failure) {
    t_failureText = failure.message;  // when empty, the entry point names the reason
    return Fail(failure.reason);
}

uint64_t FprintSensor::AbortGeneration() {
    std::lock_guard lock(mutex_);
    return abortGeneration_;
}

bool FprintSensor::AbortedSince(uint64_t generation) { return AbortGeneration() != generation; }

template <typename T>
std::optional<T> FprintSensor::AwaitUnlessAborted(const Completion<T>& completion, Clock::time_point until, uint64_t generation) {
    for (;;) {
        const auto now = Clock::now();
        if (now >= until || AbortedSince(generation)) return completion.WaitFor(std::chrono::milliseconds(0));
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(kAbortCheck, until - now));
        if (auto value = completion.WaitFor(slice)) return value;
    }
}

std::optional<ReaderFailure> FprintSensor::Open(uint64_t generation) {
    Completion<std::optional<ReaderFailure>> opened;
    if (!loop_.Run([&] { reader_->Open(opened.Setter()); })) return kNoLoop;
    if (auto result = AwaitUnlessAborted(opened, Clock::now() + kOpenWait, generation)) return *result;
    if (AbortedSince(generation)) return ReaderFailure{HSR_Aborted, "opening the reader was aborted"};
    std::fputs("halvard fprint: opening the reader did not finish\n", stderr);
    return ReaderFailure{HSR_GeneralFailure, "opening the reader did not finish"};
}

int32_t FprintSensor::SensorOpen() {
    if (auto failure = Open(AbortGeneration())) return Failed(*failure);
    return 1;
}

int32_t FprintSensor::DevicePresent() {
    bool present = false;
    loop_.Run([&] { present = reader_->SelectedPresent(); });
    return present ? 1 : Fail(HSR_NoDevice);
}

void FprintSensor::SensorAbort() {
    {
        std::lock_guard lock(mutex_);
        ++abortGeneration_;
    }
    changed_.notify_all();
    loop_.Post([this] { reader_->CancelCapture(HSR_Aborted); });
}

int32_t FprintSensor::CaptureImage(uint8_t* features, int32_t* featureLength, int32_t timeoutMs) {
    if (!features || !featureLength) return Fail(HSR_InvalidParameter);
    timeoutMs = std::max(timeoutMs, 0);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint64_t generation;
    {
        // One capture at a time: a second one waits like a busy sensor,
        // failing as busy only when its time-out passes first.
        std::unique_lock lock(mutex_);
        generation = abortGeneration_;
        while (capturing_) {
            if (abortGeneration_ != generation) return Fail(HSR_Aborted);
            if (Clock::now() >= deadline) return Fail(HSR_Busy);
            changed_.wait_until(lock, deadline);
        }
        capturing_ = true;
    }
    struct EndCapture {
        FprintSensor& sensor;
        ~EndCapture() {
            // Notified under the lock: the sensor may be destroyed as soon as it is released.
            std::lock_guard lock(sensor.mutex_);
            sensor.capturing_ = false;
            sensor.changed_.notify_all();
        }
    } endCapture{*this};

    // A reader that is gone may come back (plugged in again): the capture
    // waits for it as for a finger, which also paces a repeating capture loop
    // instead of flooding its log, and fails as "no device" at its time-out.
    for (auto failure = Open(generation); failure; failure = Open(generation)) {
        // A reader still held by a capture it did not end is waited for like one that is gone.
        const bool mayComeBack = failure->reason == HSR_NoDevice || failure->message == kStuckReaderText;
        if (!mayComeBack) return Failed(*failure);
        std::unique_lock lock(mutex_);
        if (changed_.wait_until(lock, std::min(deadline, Clock::now() + kDeviceRecheck),
                                [&] { return abortGeneration_ != generation; }))
            return Fail(HSR_Aborted);
        if (Clock::now() >= deadline) return Failed(*failure);
    }
    const auto remaining = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
    const int remainingMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());

    Completion<CaptureOutcome> captured;
    const bool started = loop_.Run([&] {
        bool aborted;
        {
            std::lock_guard lock(mutex_);
            aborted = abortGeneration_ != generation;
        }
        if (aborted) {
            CaptureOutcome outcome;
            outcome.failure = ReaderFailure{HSR_Aborted, "aborted"};
            captured.Setter()(std::move(outcome));
        } else {
            reader_->Capture(remainingMs, captured.Setter());
        }
    });
    if (!started) return Failed(kNoLoop);
    auto outcome = AwaitUnlessAborted(captured, deadline, generation);
    const int32_t cancelReason = AbortedSince(generation) ? HSR_Aborted : HSR_Timeout;
    if (!outcome) {
        // Aborted, or libfprint did not end the capture at its time-out:
        // cancel it (again) and give libfprint a moment to end it.
        loop_.Run([&] { reader_->CancelCapture(cancelReason); });
        outcome = captured.WaitFor(kCancelGrace);
    }
    if (!outcome) {
        // It does not end: give it up, so the page is not held by it.
        loop_.Run([&] { reader_->Abandon(); });
        outcome = captured.WaitFor(std::chrono::milliseconds(0));  // it may have ended just now
    }
    if (!outcome) return Failed({cancelReason, kStuckReaderText});
    return FinishCapture(*outcome, features, featureLength);
}

int32_t FprintSensor::FinishCapture(const CaptureOutcome& outcome, uint8_t* features, int32_t* featureLength) {
    if (outcome.failure) return Failed(*outcome.failure);
    const bool writeImage = !captureBuffers_.Pixels().empty();
    std::vector<uint8_t> picture;  // the frame, top row first
    if (writeImage) picture.assign(kFrame.Pixels(), kWhite);
    FeatureSet set = fingerprint::MakeCaptureFeatures({});
    int32_t verdict = HSV_Normal;
    if (outcome.image) {
        const CapturedImage& image = *outcome.image;
        const GreyImage grey{image.pixels, image.size};
        if (writeImage) PlaceCentred(image.pixels, image.size, kFrame, picture);
        const fingerprint::ImageSize featureFrame = FeatureFrame(image.size);
        set = CaptureFeatures(grey, image.minutiae, CentredPlacement(image.size, featureFrame), featureFrame);
    } else {
        // The reader asked for another try: no image, so the frame is blank
        // and the verdict says why.
        verdict = Verdict(outcome.retry.value_or(FP_DEVICE_RETRY_GENERAL));
    }
    if (writeImage) captureBuffers_.WritePicture(picture);
    fingerprint::WriteFeatureBuffer(set, features, featureLength);
    std::lock_guard lock(mutex_);
    last_ = {verdict, FrameRate(outcome.readTime)};
    return 0;
}

int32_t FprintSensor::CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength) {
    if (!slots || !slots[0] || !slots[1] || !slots[2] || !features || !featureLength) return Fail(HSR_InvalidParameter);
    const std::array<std::span<const uint8_t>, 3> spans{
        std::span<const uint8_t>(slots[0], fingerprint::kEnrollSlotBytes),
        std::span<const uint8_t>(slots[1], fingerprint::kEnrollSlotBytes),
        std::span<const uint8_t>(slots[2], fingerprint::kEnrollSlotBytes)};
    const auto outcome = fingerprint::CreateEnrollmentTemplate(spans, fingerprint::EnrollType::ThreeCaptures);
    if (!outcome.templ) return Fail(RefusalReason(outcome.refusal));
    fingerprint::WriteFeatureBuffer(*outcome.templ, features, featureLength);
    std::lock_guard lock(mutex_);
    lastTemplateMinutiae_ = static_cast<int32_t>(std::min<size_t>(outcome.templ->minutiae.size(), fingerprint::kMaxMinutiae));
    return 0;
}

int32_t FprintSensor::IdentifyBegin(const uint8_t* probe) {
    auto set = fingerprint::ReadFeatureBuffer(probe, fingerprint::kFeatureBufferBytes);
    if (!set) return Fail(HSR_InvalidFeatures);
    if (static_cast<int>(set->minutiae.size()) < fingerprint::kMinPairedMinutiae) return Fail(HSR_TooFewMinutiae);
    std::lock_guard lock(mutex_);
    identifyProbe_ = std::make_shared<const fingerprint::PreparedFeatures>(std::move(*set), true);
    return 0;
}

int32_t FprintSensor::MatchTemplate(const uint8_t* storedTemplate) {
    std::shared_ptr<const fingerprint::PreparedFeatures> probe;
    {
        std::lock_guard lock(mutex_);
        probe = identifyProbe_;
    }
    if (!probe) return Fail(HSR_IdentifyNotBegun);
    const auto reference = fingerprint::ReadFeatureBuffer(storedTemplate, fingerprint::kFeatureBufferBytes);
    const auto result = reference ? fingerprint::MatchPrepared(*probe, fingerprint::PreparedFeatures(std::move(*reference), false)) : fingerprint::MatchResult{};
    std::lock_guard lock(mutex_);
    lastScore_ = result.score;
    if (!reference) return Fail(HSR_InvalidFeatures);
    return result.matched ? 0 : Fail(HSR_NoMatch);
}

void FprintSensor::IdentifyEnd() {
    std::lock_guard lock(mutex_);
    identifyProbe_.reset();
}

int32_t FprintSensor::SetMode(int32_t code, void* p1, void* p2) {
    auto* i1 = static_cast<int32_t*>(p1);
    auto* i2 = static_cast<int32_t*>(p2);
    const int32_t invalid = Fail(HSR_InvalidParameter);
    switch (code) {
    case HSM_EnrollType:  // three captures that must agree
        if (!i1) return invalid;
        *i1 = HSE_ThreeCaptures;
        return 1;
    case HSM_DeviceCount: {
        if (!i1) return 0;
        int count = 0;
        loop_.Run([&] { count = reader_->CaptureDeviceCount(); });
        *i1 = count;
        return 1;
    }
    case HSM_SelectDevice: {
        bool selected = false;
        if (i2) loop_.Run([&] { selected = reader_->Select(*i2); });
        return selected ? 1 : 0;
    }
    case HSM_MatchScore: {
        if (!i1) return invalid;
        std::lock_guard lock(mutex_);
        *i1 = lastScore_;
        return 1;
    }
    case HSM_Image:
        if (!i1) return invalid;
        return captureBuffers_.Handle(*i1, static_cast<uint8_t*>(p2)) ? 1 : invalid;
    case HSM_MinutiaCount: {
        if (!i1) return invalid;
        std::lock_guard lock(mutex_);
        *i1 = lastTemplateMinutiae_;
        return 1;
    }
    case HSM_Version: {  // libfprint's major (low byte) and minor version
        if (!p2) return invalid;
        const uint16_t word = static_cast<uint16_t>(HALVARD_LIBFPRINT_MAJOR | (HALVARD_LIBFPRINT_MINOR << 8));
        std::memcpy(p2, &word, sizeof word);
        return 1;
    }
    case HSM_Ht420Pixels:  // the page hands the image back; there is nothing to tune
        return p2 ? 1 : invalid;
    case HSM_SwipeVerdict:
    case HSM_FrameRate: {
        if (!i1) return invalid;
        std::lock_guard lock(mutex_);
        *i1 = code == HSM_SwipeVerdict ? last_.verdict : last_.frameRate;
        return 1;
    }
    case HSM_ModelOrTranslate:
        if (!i1 || !i2) return invalid;
        if (*i1 == HSX_SelectModel) return (*i2 == HSX_Model603 || *i2 == HSX_Model801) ? 1 : invalid;  // both read the same reader
        if (*i1 == HSX_TranslateHt420) {
            *i2 = halvard_translate_ht420(*i2);
            return 1;
        }
        return invalid;
    default:  // the Attunement table, LED control and whatever else a reader cannot do
        return Fail(HSR_NotImplemented);
    }
}

}  // namespace halvard::fprint
