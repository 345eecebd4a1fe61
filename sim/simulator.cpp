#include "simulator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "capture_features.h"
#include "enrollment.h"
#include "finger_model.h"
#include "finger_renderer.h"
#include "matcher.h"
#include "rng.h"
#include "sensor_geometry.h"

namespace halvard::sim {

using namespace fingerprint;

namespace {


uint16_t VersionWord(int32_t model) {
    // Low byte major, high byte minor.
    return model == HSX_Model801 ? static_cast<uint16_t>(2 | (7 << 8)) : static_cast<uint16_t>(3 | (2 << 8));
}

int32_t FrameRate(Rng& rng, int32_t model, int32_t verdict) {
    switch (verdict) {
    case HSV_TooFast: return rng.UniformInt(650, 900);
    case HSV_TooSlow: return rng.UniformInt(30, 70);
    default: return model == HSX_Model801 ? rng.UniformInt(220, 420) : rng.UniformInt(150, 320);
    }
}


Reason RefusalReason(EnrollRefusal refusal) {
    switch (refusal) {
    case EnrollRefusal::FirstOdd: return Reason::EnrollFirstOdd;
    case EnrollRefusal::SecondOdd: return Reason::EnrollSecondOdd;
    case EnrollRefusal::ThirdOdd: return Reason::EnrollThirdOdd;
    default: return Reason::EnrollNoAgreement;
    }
}

}  // namespace

Simulator::Simulator() : navigation_([this] { return CurrentControls().finger != kNoFinger; }) {}

Simulator::~Simulator() { navigation_.Stop(); }

void Simulator::SetAttunementEntries(HalvardAttunementLearnFn learn, HalvardAttunementEstimateFn estimate) {
    std::lock_guard lock(mutex_);
    learnEntry_ = learn;
    estimateEntry_ = estimate;
}

std::optional<int32_t> Simulator::TakeInjectionLocked(int32_t ordinal, int32_t setModeCode, CodeMatch match) {
    for (auto it = injections_.begin(); it != injections_.end(); ++it) {
        if (it->ordinal != ordinal) continue;
        const bool anyCode = it->setModeCode == -1;
        if (anyCode ? match == CodeMatch::SameOnly : it->setModeCode != setModeCode) continue;
        const int32_t reason = it->reason;
        if (it->remaining > 0 && --it->remaining == 0) injections_.erase(it);
        return reason;
    }
    return std::nullopt;
}

int32_t Simulator::SensorOpen() {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_SensorOpen)) return FailureCode(*r);
    if (!DevicePresentLocked()) return FailureCode(Reason::NoDevice);
    ++openCount_;
    return 1;
}

int32_t Simulator::DevicePresent() {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_DevicePresent)) return FailureCode(*r);
    return DevicePresentLocked() ? 1 : FailureCode(Reason::NoDevice);
}

void Simulator::SensorAbort() {
    {
        std::lock_guard lock(mutex_);
        ++abortGeneration_;
    }
    changed_.notify_all();
}

int32_t Simulator::CaptureImage(uint8_t* features, int32_t* featureLength, int32_t timeoutMs) {
    if (!features || !featureLength) return FailureCode(Reason::InvalidParameter);
    std::unique_lock lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_CaptureImage)) return FailureCode(*r);
    if (!DevicePresentLocked()) return FailureCode(Reason::NoDevice);
    const uint64_t abortGeneration = abortGeneration_;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // A sensor busy with another capture or with navigation answers once it is
    // free, as it waits for a finger; only at the time-out does it fail as busy,
    // so a repeating capture loop is paced instead of flooding its log.
    while (capturing_ || navigationStarting_ > 0 || navigation_.Running()) {
        if (abortGeneration_ != abortGeneration) return FailureCode(Reason::Aborted);
        if (Clock::now() >= deadline) return FailureCode(Reason::Busy);
        changed_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
    }
    capturing_ = true;
    const bool forcedTimeout = timeoutsToInject_ > 0;
    if (forcedTimeout) --timeoutsToInject_;
    auto fail = [&](Reason reason) {
        capturing_ = false;
        return FailureCode(reason);
    };
    // Wait for the finger: it is down placementMs after it was first seen on
    // the sensor during this capture.
    std::optional<Clock::time_point> fingerDownAt;
    for (;;) {
        if (abortGeneration_ != abortGeneration) return fail(Reason::Aborted);
        if (!DevicePresentLocked()) return fail(Reason::NoDevice);
        const auto now = Clock::now();
        if (forcedTimeout || controls_.finger == kNoFinger)
            fingerDownAt.reset();
        else if (!fingerDownAt)
            fingerDownAt = now + std::chrono::milliseconds(std::max(controls_.placementMs, 0));
        if (fingerDownAt && now >= *fingerDownAt) break;
        if (now >= deadline) return fail(Reason::Timeout);
        changed_.wait_until(lock, fingerDownAt ? std::min(*fingerDownAt, deadline) : deadline);
    }
    const int32_t finger = controls_.finger;
    const uint64_t seed = controls_.seed;
    const int32_t model = model_;
    const uint64_t counter = ++captureCounter_;
    int32_t verdict = 0;
    if (!verdicts_.empty()) {
        verdict = verdicts_.front();
        verdicts_.pop_front();
    }
    lock.unlock();

    const auto fingerModel = CachedFingerModel(seed, finger);
    Rng rng(MixSeed(seed) ^ MixSeed(counter * 0x9E37ull + static_cast<uint64_t>(static_cast<uint32_t>(finger))));
    const Pose pose = RandomPose(rng, static_cast<PoseFault>(verdict));
    if (!captureBuffers_.Pixels().empty()) {
        // The renderer draws the picture top row first, in the coordinates of
        // the minutiae; the buffer takes it bottom row first.
        std::vector<uint8_t> picture(kSensorImage.Pixels());
        RenderImage(*fingerModel, pose, rng.Next(), kSensorImage, picture);
        captureBuffers_.WritePicture(picture);
    }
    const FeatureSet set = CaptureFeatures(*fingerModel, pose, rng);
    WriteFeatureBuffer(set, features, featureLength);
    const int32_t frameRate = FrameRate(rng, model, verdict);

    lock.lock();
    lastVerdict_ = verdict;
    lastFrameRate_ = frameRate;
    capturing_ = false;
    return 0;
}

int32_t Simulator::CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength) {
    if (!slots || !slots[0] || !slots[1] || !slots[2] || !features || !featureLength) return FailureCode(Reason::InvalidParameter);
    int32_t type;
    {
        std::lock_guard lock(mutex_);
        if (auto r = TakeInjectionLocked(HSO_CreateEnrollTemplate)) return FailureCode(*r);
        type = controls_.enrollType;
    }
    const std::array<std::span<const uint8_t>, 3> buffers = {std::span<const uint8_t>(slots[0], kEnrollSlotBytes),
                                                            std::span<const uint8_t>(slots[1], kEnrollSlotBytes),
                                                            std::span<const uint8_t>(slots[2], kEnrollSlotBytes)};
    const EnrollOutcome outcome = CreateEnrollmentTemplate(buffers, static_cast<EnrollType>(type));
    const std::optional<FeatureSet>& result = outcome.templ;
    if (!result) return FailureCode(RefusalReason(outcome.refusal));
    WriteFeatureBuffer(*result, features, featureLength);
    std::lock_guard lock(mutex_);
    lastMinutiae_ = static_cast<int32_t>(std::min<size_t>(result->minutiae.size(), kMaxMinutiae));
    return 0;
}

int32_t Simulator::IdentifyBegin(const uint8_t* probe) {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_IdentifyBegin)) return FailureCode(*r);
    auto set = ReadFeatureBuffer(probe, kFeatureBufferBytes);
    if (!set) return FailureCode(Reason::InvalidFeatures);
    if (static_cast<int>(set->minutiae.size()) < kMinPairedMinutiae) return FailureCode(Reason::TooFewMinutiae);
    identifyProbe_ = std::make_shared<const PreparedFeatures>(std::move(*set), true);
    return 0;
}

int32_t Simulator::MatchTemplate(const uint8_t* tmpl) {
    std::shared_ptr<const PreparedFeatures> probe;
    {
        std::lock_guard lock(mutex_);
        if (auto r = TakeInjectionLocked(HSO_MatchTemplate)) {
            lastScore_ = 0;
            return FailureCode(*r);
        }
        probe = identifyProbe_;
    }
    if (!probe) return FailureCode(Reason::IdentifyNotBegun);
    const auto reference = ReadFeatureBuffer(tmpl, kFeatureBufferBytes);
    const MatchResult result = reference ? MatchPrepared(*probe, PreparedFeatures(std::move(*reference), false)) : MatchResult{};
    std::lock_guard lock(mutex_);
    lastScore_ = result.score;
    if (!reference) return FailureCode(Reason::InvalidFeatures);
    return result.matched ? 0 : FailureCode(Reason::NoMatch);
}

void Simulator::IdentifyEnd() {
    std::lock_guard lock(mutex_);
    identifyProbe_.reset();
}

int32_t Simulator::PbaLogonTest(int32_t mode) {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_PbaLogonTest)) return FailureCode(*r);
    if (!DevicePresentLocked()) return FailureCode(Reason::NoDevice);
    if (mode != 0) return FailureCode(Reason::InvalidParameter);
    const PbaStore& store = CurrentLocked().pba;
    if (!store.Enabled()) return FailureCode(Reason::PbaDisabled);
    if (store.FingerCount() == 0) return FailureCode(Reason::PbaStoreEmpty);
    return 0;
}

int32_t Simulator::SetMode(int32_t code, void* p1, void* p2) {
    auto* i1 = static_cast<int32_t*>(p1);
    auto* i2 = static_cast<int32_t*>(p2);
    const bool translation = code == HSM_ModelOrTranslate && i1 && *i1 == HSX_TranslateHt420;
    std::unique_lock lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_QRVHT330SetMode, code, translation ? CodeMatch::SameOnly : CodeMatch::AnyOrSame))
        return (code == HSM_DeviceCount || code == HSM_SelectDevice) ? 0 : FailureCode(*r);
    const int32_t invalid = FailureCode(Reason::InvalidParameter);
    switch (code) {
    case HSM_AttunementTable: {
        if (!i1 || *i1 != 1 || !p2) return invalid;
        auto* words = static_cast<uintptr_t*>(p2);
        if (words[0] < sizeof(HalvardAttunementTable)) {
            words[0] = sizeof(HalvardAttunementTable);  // tell the size needed, fill nothing else
            return FailureCode(Reason::InsufficientBuffer);
        }
        words[0] = sizeof(HalvardAttunementTable);
        words[1] = 2;
        words[2] = 0;
        words[3] = reinterpret_cast<uintptr_t>(learnEntry_);
        words[4] = reinterpret_cast<uintptr_t>(estimateEntry_);
        return 1;
    }
    case HSM_EnrollType:
        if (!i1) return invalid;
        *i1 = controls_.enrollType;
        return 1;
    case HSM_DeviceCount:
        if (!i1) return 0;
        *i1 = controls_.deviceCount;
        return 1;
    case HSM_SelectDevice:
        if (!i2 || *i2 < 0 || *i2 >= controls_.deviceCount) return 0;
        selected_ = *i2;
        return 1;
    case HSM_MatchScore:
        if (!i1) return invalid;
        *i1 = lastScore_;
        return 1;
    case HSM_Image:
        if (!i1) return invalid;
        return captureBuffers_.Handle(*i1, static_cast<uint8_t*>(p2)) ? 1 : invalid;
    case HSM_MinutiaCount:
        if (!i1) return invalid;
        *i1 = lastMinutiae_;
        return 1;
    case HSM_Version: {
        if (!p2) return invalid;
        const uint16_t word = VersionWord(model_);
        std::memcpy(p2, &word, sizeof word);
        return 1;
    }
    case HSM_Ht420Pixels:  // the page hands the image back; nothing to tune on a simulated sensor
        return p2 ? 1 : invalid;
    case HSM_SwipeVerdict:
        if (!i1) return invalid;
        *i1 = lastVerdict_;
        return 1;
    case HSM_FrameRate:
        if (!i1) return invalid;
        *i1 = lastFrameRate_;
        return 1;
    case HSM_LedMask:
        if (!i1 || (static_cast<uint32_t>(*i1) & ~0x30u) != 0) return invalid;
        CurrentLocked().led.mask = static_cast<uint32_t>(*i1);
        return 1;
    case HSM_LedState: {  // set the LED and hold it for p1 milliseconds
        if (!i1 || !p2) return invalid;
        const auto* state = static_cast<const uint8_t*>(p2);
        LedState& led = CurrentLocked().led;
        led.blinking = false;
        led.on = state[1] != 0;
        const int holdMs = std::clamp(*i1, 0, 1000);
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        return 1;
    }
    case HSM_ModelOrTranslate:
        if (!i1 || !i2) return invalid;
        if (*i1 == HSX_SelectModel) {
            if (*i2 != HSX_Model603 && *i2 != HSX_Model801) return invalid;
            model_ = *i2;
            return 1;
        }
        if (*i1 == HSX_TranslateHt420) {
            *i2 = halvard_translate_ht420(*i2);
            return 1;
        }
        return invalid;
    default:
        return FailureCode(Reason::NotImplemented);
    }
}

int32_t Simulator::NavigationStart() {
    {
        std::lock_guard lock(mutex_);
        if (auto r = TakeInjectionLocked(HSO_NavigationStart)) return FailureCode(*r);
        if (!DevicePresentLocked()) return FailureCode(Reason::NoDevice);
        if (capturing_) return FailureCode(Reason::Busy);
        // Claimed before the lock is released: a capture arriving before the
        // pump runs waits instead of taking the sensor.
        ++navigationStarting_;
    }
    // Refused when called from a navigation callback (the pump cannot
    // restart its own thread): the sensor is busy navigating.
    const bool started = navigation_.Start();
    {
        std::lock_guard lock(mutex_);
        --navigationStarting_;
    }
    changed_.notify_all();
    return started ? 1 : FailureCode(Reason::Busy);
}

int32_t Simulator::NavigationStop() {
    {
        std::lock_guard lock(mutex_);
        if (auto r = TakeInjectionLocked(HSO_NavigationStop)) return FailureCode(*r);
    }
    navigation_.Stop();
    return 1;
}

void Simulator::NavigationSetCallback(HalvardNavigationCallback cb, void* context) { navigation_.SetCallback(cb, context); }
void Simulator::NavigationSetTouchCallback(HalvardTouchNavigationCallback cb, void* context) { navigation_.SetTouchCallback(cb, context); }

bool Simulator::LedOnAt(const LedState& led, Clock::time_point now) {
    if (!led.blinking) return led.on;
    const auto elapsed = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - led.blinkStart).count());
    if (elapsed >= led.blinkDurationMs) return led.onAfter;
    return (elapsed % led.blinkCycleMs) < led.blinkCycleMs / 2 + led.blinkCycleMs % 2;
}

void Simulator::LedSet(int32_t on) {
    std::lock_guard lock(mutex_);
    LedState& led = CurrentLocked().led;
    led.blinking = false;
    led.on = on != 0;
}

ByteOutcome Simulator::LedBlink(uint32_t period, uint32_t time, int32_t onAfter) {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_LedBlink)) return {static_cast<Reason>(*r)};
    if (!DevicePresentLocked()) return {Reason::NoDevice};
    if (period == 0 || time == 0) return {Reason::InvalidParameter};
    LedState& led = CurrentLocked().led;
    led.blinking = true;
    led.blinkStart = Clock::now();
    led.blinkDurationMs = period;
    led.blinkCycleMs = time;
    led.onAfter = onAfter != 0;
    return {};
}

int32_t Simulator::IsLedEnable(int32_t* enabled) {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(HSO_IsLEDEnable)) return FailureCode(*r);
    if (!controls_.ledQueryImplemented) return FailureCode(Reason::NotImplemented);
    if (!enabled) return FailureCode(Reason::InvalidParameter);
    if (!DevicePresentLocked()) return FailureCode(Reason::NoDevice);
    *enabled = CurrentLocked().led.mask != 0 ? 1 : 0;
    return 0;
}

ByteOutcome Simulator::PbaCall(int32_t ordinal, const std::function<Reason(PbaStore&)>& op) {
    std::lock_guard lock(mutex_);
    if (auto r = TakeInjectionLocked(ordinal)) return {static_cast<Reason>(*r)};
    if (!DevicePresentLocked()) return {Reason::NoDevice};
    return {op(CurrentLocked().pba)};
}

namespace {
// A template the store accepts: a feature set this sensor produced.
bool ValidTemplate(const uint8_t* tmpl) {
    const auto set = ReadFeatureBuffer(tmpl, PbaStore::kTemplateBytes);
    return set && static_cast<int>(set->minutiae.size()) >= kMinPairedMinutiae;
}
}  // namespace

ByteOutcome Simulator::PbaStoreFinger(uint8_t* outId, const uint8_t* tmpl) {
    return PbaCall(HSO_PbaStoreFinger, [&](PbaStore& s) {
        if (!outId || !tmpl) return Reason::InvalidParameter;
        if (!ValidTemplate(tmpl)) return Reason::InvalidFeatures;
        return s.StoreFinger(std::span<const uint8_t, PbaStore::kTemplateBytes>(tmpl, PbaStore::kTemplateBytes), *outId);
    });
}

ByteOutcome Simulator::PbaUpdateFinger(uint8_t id, const uint8_t* tmpl) {
    return PbaCall(HSO_PbaUpdateFinger, [&](PbaStore& s) {
        if (!tmpl) return Reason::InvalidParameter;
        if (!ValidTemplate(tmpl)) return Reason::InvalidFeatures;
        return s.UpdateFinger(id, std::span<const uint8_t, PbaStore::kTemplateBytes>(tmpl, PbaStore::kTemplateBytes));
    });
}

ByteOutcome Simulator::PbaReadFinger(uint8_t id, uint8_t* outByte, uint8_t* record) {
    return PbaCall(HSO_PbaReadFinger, [&](PbaStore& s) {
        if (!record) return Reason::InvalidParameter;
        uint8_t state = 0;
        const Reason r = s.ReadFinger(id, std::span<uint8_t, PbaStore::kRecordBytes>(record, PbaStore::kRecordBytes), state);
        if (r == Reason::None && outByte) *outByte = state;
        return r;
    });
}

ByteOutcome Simulator::PbaDeleteFinger(uint8_t id) {
    return PbaCall(HSO_PbaDeleteFinger, [&](PbaStore& s) { return s.DeleteFinger(id); });
}

ByteOutcome Simulator::PbaGetFingerCount(uint8_t* count) {
    return PbaCall(HSO_PbaGetFingerCount, [&](PbaStore& s) {
        if (!count) return Reason::InvalidParameter;
        *count = s.FingerCount();
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaListFingers(uint8_t* list64) {
    return PbaCall(HSO_PbaListFingers, [&](PbaStore& s) {
        if (!list64) return Reason::InvalidParameter;
        s.ListFingers(std::span<uint8_t, 64>(list64, 64));
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaFormat() {
    return PbaCall(HSO_PbaFormat, [](PbaStore& s) { return s.Format(); });
}

ByteOutcome Simulator::PbaEnable(bool on) {
    return PbaCall(on ? HSO_PbaEnable : HSO_PbaDisable, [&](PbaStore& s) {
        s.SetEnabled(on);
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaGetStatus() {
    return PbaCall(HSO_PbaGetStatus, [](PbaStore& s) { return s.Enabled() ? Reason::None : Reason::PbaDisabled; });
}

ByteOutcome Simulator::PbaLogonFinger(uint8_t* outId) {
    if (!outId) return {Reason::InvalidParameter};
    int32_t finger;
    uint64_t seed, counter;
    std::vector<std::pair<uint8_t, std::array<uint8_t, PbaStore::kTemplateBytes>>> templates;
    {
        std::lock_guard lock(mutex_);
        if (auto r = TakeInjectionLocked(HSO_PbaLogonFinger)) return {static_cast<Reason>(*r)};
        if (!DevicePresentLocked()) return {Reason::NoDevice};
        const PbaStore& store = CurrentLocked().pba;
        if (!store.Enabled()) return {Reason::PbaDisabled};
        if (store.FingerCount() == 0) return {Reason::PbaStoreEmpty};
        if (controls_.finger == kNoFinger) return {Reason::PbaLogonFailed};
        finger = controls_.finger;
        seed = controls_.seed;
        counter = ++captureCounter_;
        store.ForEachEnabledTemplate([&](uint8_t id, std::span<const uint8_t, PbaStore::kTemplateBytes> t) {
            templates.emplace_back(id, std::array<uint8_t, PbaStore::kTemplateBytes>{});
            std::copy(t.begin(), t.end(), templates.back().second.begin());
        });
    }
    // The sensor reads the finger lying on it and matches it on board.
    const auto model = CachedFingerModel(seed, finger);
    Rng rng(MixSeed(seed) ^ MixSeed(counter * 0x9E37ull + static_cast<uint64_t>(static_cast<uint32_t>(finger))));
    const FeatureSet live = CaptureFeatures(*model, RandomPose(rng), rng);
    for (const auto& [id, bytes] : templates) {
        const auto stored = DecodeFeatures(bytes);
        if (stored && MatchFeatures(live, *stored).matched) {
            *outId = id;
            return {};
        }
    }
    return {Reason::PbaLogonFailed};
}

ByteOutcome Simulator::PbaStorePassword(uint8_t* outId, const uint8_t* password) {
    return PbaCall(HSO_PbaStorePassword, [&](PbaStore& s) {
        if (!outId || !password) return Reason::InvalidParameter;
        return s.StorePassword(std::span<const uint8_t, PbaStore::kPasswordBytes>(password, PbaStore::kPasswordBytes), *outId);
    });
}

ByteOutcome Simulator::PbaUpdatePassword(uint8_t id, const uint8_t* password) {
    return PbaCall(HSO_PbaUpdatePassword, [&](PbaStore& s) {
        if (!password) return Reason::InvalidParameter;
        return s.UpdatePassword(id, std::span<const uint8_t, PbaStore::kPasswordBytes>(password, PbaStore::kPasswordBytes));
    });
}

ByteOutcome Simulator::PbaDeletePassword(uint8_t id) {
    return PbaCall(HSO_PbaDeletePassword, [&](PbaStore& s) { return s.DeletePassword(id); });
}

ByteOutcome Simulator::PbaListPasswords(uint8_t* list10) {
    return PbaCall(HSO_PbaListPasswords, [&](PbaStore& s) {
        if (!list10) return Reason::InvalidParameter;
        s.ListPasswords(std::span<uint8_t, 10>(list10, 10));
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaGetPasswordCount(uint8_t* count) {
    return PbaCall(HSO_PbaGetPasswordCount, [&](PbaStore& s) {
        if (!count) return Reason::InvalidParameter;
        *count = s.PasswordCount();
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaGetPassword(uint8_t id, uint8_t* password) {
    return PbaCall(HSO_PbaGetPassword, [&](PbaStore& s) {
        if (!password) return Reason::InvalidParameter;
        return s.GetPassword(id, std::span<uint8_t, PbaStore::kPasswordBytes>(password, PbaStore::kPasswordBytes));
    });
}

ByteOutcome Simulator::PbaGetDisabledTemplateCount(uint8_t* count) {
    return PbaCall(HSO_PbaGetDisabledTemplateCount, [&](PbaStore& s) {
        if (!count) return Reason::InvalidParameter;
        *count = s.DisabledTemplateCount();
        return Reason::None;
    });
}

ByteOutcome Simulator::PbaTemplateSwitch(uint8_t id, bool on) {
    return PbaCall(on ? HSO_PbaEnableTemplate : HSO_PbaDisableTemplate, [&](PbaStore& s) { return s.SetTemplateSwitch(id, on); });
}

ByteOutcome Simulator::PbaGetSolutionType(int32_t* type) {
    return PbaCall(HSO_PbaGetSolutionType, [&](PbaStore& s) {
        if (!type) return Reason::InvalidParameter;
        *type = s.SolutionType();
        return Reason::None;
    });
}

int32_t Simulator::AttunementEstimate(int32_t score, void* /*estimateBuffer*/, uint32_t* state, int32_t* aux, int32_t* advice) {
    if (!state || !aux || !advice) return FailureCode(Reason::InvalidParameter);
    if (score < 0) return FailureCode(Reason::InvalidParameter);  // no identification to estimate
    *state += 1;                     // estimates made with this state word
    *aux = score - kAcceptScore;     // margin above the acceptance score
    *advice = (score >= kAcceptScore && score < kLearnBelowScore) ? 1 : 0;
    return 0;
}

int32_t Simulator::AttunementLearn(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength) {
    if (!work2048 || !probe500 || !learnedLength) return FailureCode(Reason::InvalidParameter);
    const auto stored = ReadFeatureBuffer(work2048, kFeatureBufferBytes);
    const auto probe = ReadFeatureBuffer(probe500, kFeatureBufferBytes);
    if (!stored || !probe) return FailureCode(Reason::InvalidFeatures);
    const auto merged = MergeIntoTemplate(*stored, {&*probe});
    if (!merged) return FailureCode(Reason::NoMatch);
    WriteFeatureBuffer(*merged, probe500, learnedLength);
    return 0;
}

int32_t Simulator::ListDevices(std::span<HalvardDeviceInfo> out) const {
    std::lock_guard lock(mutex_);
    const int32_t count = controls_.deviceCount;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < out.size(); ++i) {
        HalvardDeviceInfo& info = out[static_cast<size_t>(i)];
        info = HalvardDeviceInfo{};
        info.index = i;
        info.can_capture = 1;
        std::snprintf(info.name, sizeof info.name, "Simulated area sensor %d (model %d)", i + 1, model_);
        std::snprintf(info.driver, sizeof info.driver, "%s", "halvard-sim");
    }
    return count;
}

void Simulator::Shutdown() {
    navigation_.Stop();
    SensorAbort();
}

void Simulator::Reset() {
    navigation_.Stop();
    CaptureBuffers::ForgetAll();
    navigation_.SetCallback(nullptr, nullptr);
    navigation_.SetTouchCallback(nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        controls_ = Controls{};
        verdicts_.clear();
        injections_.clear();
        timeoutsToInject_ = 0;
        ++abortGeneration_;  // a capture pending across a reset ends
        captureCounter_ = 0;
        model_ = HSX_Model603;
        selected_ = 0;
        openCount_ = 0;
        devices_ = {};
        lastVerdict_ = lastFrameRate_ = lastScore_ = lastMinutiae_ = 0;
        identifyProbe_.reset();
    }
    changed_.notify_all();
}

template <typename Fn> void Simulator::Change(Fn&& fn) {
    {
        std::lock_guard lock(mutex_);
        fn();
    }
    changed_.notify_all();
}

void Simulator::SetFinger(int32_t finger) { Change([&] { controls_.finger = finger < 0 ? kNoFinger : finger; }); }
void Simulator::SetPlacementMs(int32_t ms) { Change([&] { controls_.placementMs = std::max(ms, 0); }); }
void Simulator::PushVerdict(int32_t verdict) {
    if (verdict < 0 || verdict > kMaxVerdict) return;  // no such verdict: ignored, the queue stays as it was
    Change([&] { verdicts_.push_back(verdict); });
}
void Simulator::ClearVerdicts() { Change([&] { verdicts_.clear(); }); }
void Simulator::InjectFailure(int32_t ordinal, int32_t setModeCode, int32_t reason, int32_t times) {
    Change([&] { injections_.push_back({ordinal, setModeCode, reason, std::max(times, 0)}); });
}
void Simulator::InjectTimeouts(int32_t times) { Change([&] { timeoutsToInject_ = std::max(times, 0); }); }
void Simulator::ClearInjections() {
    Change([&] {
        injections_.clear();
        timeoutsToInject_ = 0;
    });
}
void Simulator::SetDeviceCount(int32_t count) { Change([&] { controls_.deviceCount = std::clamp(count, 0, kMaxDevices); }); }
void Simulator::SetEnrollType(int32_t type) { Change([&] { controls_.enrollType = type; }); }
void Simulator::SetLedQueryImplemented(bool on) { Change([&] { controls_.ledQueryImplemented = on; }); }
void Simulator::SetSeed(uint64_t seed) {
    Change([&] {
        controls_.seed = seed;
        captureCounter_ = 0;
    });
}
void Simulator::SetPbaEnabled(bool on) { Change([&] { CurrentLocked().pba.SetEnabled(on); }); }
void Simulator::SetPbaSolutionType(int32_t type) { Change([&] { CurrentLocked().pba.SetSolutionType(type); }); }

Controls Simulator::CurrentControls() const {
    std::lock_guard lock(mutex_);
    return controls_;
}

bool Simulator::LedOn() const {
    std::lock_guard lock(mutex_);
    return LedOnAt(devices_[static_cast<size_t>(selected_)].led, Clock::now());
}

std::string Simulator::Status() const {
    std::lock_guard lock(mutex_);
    const Device& dev = devices_[static_cast<size_t>(selected_)];
    std::ostringstream out;
    out << "finger " << (controls_.finger == kNoFinger ? std::string("none") : std::to_string(controls_.finger)) << '\n'
        << "placement " << controls_.placementMs << '\n'
        << "devices " << controls_.deviceCount << '\n'
        << "selected " << selected_ << (DevicePresentLocked() ? "" : " (absent)") << '\n'
        << "model " << model_ << '\n'
        << "enroll-type " << controls_.enrollType << '\n'
        << "led-query " << (controls_.ledQueryImplemented ? "on" : "off") << '\n'
        << "seed " << controls_.seed << '\n'
        << "verdicts";
    for (int32_t v : verdicts_) out << ' ' << v;
    out << '\n' << "timeouts " << timeoutsToInject_ << '\n' << "failures";
    for (const Injection& inj : injections_) {
        out << ' ' << inj.ordinal;
        if (inj.setModeCode != -1) out << ':' << inj.setModeCode;
        out << '=' << inj.reason << 'x' << (inj.remaining == 0 ? std::string("always") : std::to_string(inj.remaining));
    }
    out << '\n'
        << "capturing " << (capturing_ ? "yes" : "no") << '\n'
        << "navigating " << (navigation_.Running() ? "yes" : "no") << '\n'
        << "led " << (LedOnAt(dev.led, Clock::now()) ? "on" : "off") << (dev.led.blinking ? " (blink programme)" : "") << " mask 0x"
        << std::hex << dev.led.mask << std::dec << '\n'
        << "pba " << (dev.pba.Enabled() ? "on" : "off") << " solution " << dev.pba.SolutionType() << " fingers "
        << static_cast<int>(dev.pba.FingerCount()) << " passwords " << static_cast<int>(dev.pba.PasswordCount()) << '\n'
        << "opened " << openCount_ << '\n';
    return out.str();
}

}  // namespace halvard::sim
