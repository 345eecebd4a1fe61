// The simulated sensor: device, capture, enrollment, identification, PBA
// store, LED and navigation state behind one lock, plus the controls that
// tests and the control command use.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture_buffer.h"
#include "feature_set.h"
#include "matcher.h"
#include "navigation.h"
#include "pba_store.h"
#include "result_codes.h"
#include "sensor_geometry.h"
#include "sensor_module_abi.h"

namespace halvard::sim {

inline constexpr int32_t kNoFinger = -1;
inline constexpr int kMaxDevices = 8;
inline constexpr int32_t kMaxVerdict = HSV_Wet;  // verdicts run from HSV_Normal to HSV_Wet

// What a user or test controls.
struct Controls {
    int32_t finger = 1;           // finger on the sensor, kNoFinger for none
    int32_t placementMs = 400;    // time from the start of a capture until the finger is down
    int32_t deviceCount = 1;      // 0 = no device at all
    int32_t enrollType = HSE_ThreeCaptures;
    bool ledQueryImplemented = true;
    uint64_t seed = 0x48414C56;
};

// A byte-result outcome: the reason is None on success.
struct ByteOutcome {
    Reason reason = Reason::None;
    int32_t injectedCode = 0;  // non-zero: the failure code an injection asked for
};

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Entry points (integer results; byte results come back as ByteOutcome).
    int32_t SensorOpen();
    int32_t CaptureImage(uint8_t* features, int32_t* featureLength, int32_t timeoutMs);
    int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength);
    int32_t IdentifyBegin(const uint8_t* probe);
    int32_t MatchTemplate(const uint8_t* tmpl);
    void IdentifyEnd();
    int32_t PbaLogonTest(int32_t mode);
    int32_t DevicePresent();
    void SensorAbort();
    int32_t SetMode(int32_t code, void* p1, void* p2);
    int32_t NavigationStart();
    int32_t NavigationStop();
    void NavigationSetCallback(HalvardNavigationCallback cb, void* context);
    void NavigationSetTouchCallback(HalvardTouchNavigationCallback cb, void* context);
    void LedSet(int32_t on);
    ByteOutcome LedBlink(uint32_t period, uint32_t time, int32_t onAfter);
    int32_t IsLedEnable(int32_t* enabled);

    // PBA store calls (byte results).
    ByteOutcome PbaStoreFinger(uint8_t* outId, const uint8_t* tmpl);
    ByteOutcome PbaReadFinger(uint8_t id, uint8_t* outByte, uint8_t* record);
    ByteOutcome PbaDeleteFinger(uint8_t id);
    ByteOutcome PbaGetFingerCount(uint8_t* count);
    ByteOutcome PbaListFingers(uint8_t* list64);
    ByteOutcome PbaFormat();
    ByteOutcome PbaLogonFinger(uint8_t* outId);
    ByteOutcome PbaEnable(bool on);
    ByteOutcome PbaGetStatus();
    ByteOutcome PbaUpdateFinger(uint8_t id, const uint8_t* tmpl);
    ByteOutcome PbaStorePassword(uint8_t* outId, const uint8_t* password);
    ByteOutcome PbaUpdatePassword(uint8_t id, const uint8_t* password);
    ByteOutcome PbaDeletePassword(uint8_t id);
    ByteOutcome PbaListPasswords(uint8_t* list10);
    ByteOutcome PbaGetPasswordCount(uint8_t* count);
    ByteOutcome PbaGetPassword(uint8_t id, uint8_t* password);
    ByteOutcome PbaGetDisabledTemplateCount(uint8_t* count);
    ByteOutcome PbaTemplateSwitch(uint8_t id, bool on);
    ByteOutcome PbaGetSolutionType(int32_t* type);

    // Attunement functions.
    int32_t AttunementEstimate(int32_t score, void* estimateBuffer, uint32_t* state, int32_t* aux, int32_t* advice);
    int32_t AttunementLearn(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength);

    // The attached devices (at most out.size() written); returns how many there are.
    int32_t ListDevices(std::span<HalvardDeviceInfo> out) const;
    // Ends navigation and any pending capture (the module is about to be unloaded).
    void Shutdown();

    // The functions code 0 hands out.
    void SetAttunementEntries(HalvardAttunementLearnFn learn, HalvardAttunementEstimateFn estimate);

    // Controls.
    void Reset();  // built-in defaults, empty store, navigation stopped
    void SetFinger(int32_t finger);
    void SetPlacementMs(int32_t ms);
    void PushVerdict(int32_t verdict);  // a verdict outside 0..kMaxVerdict is ignored
    void ClearVerdicts();
    // ordinal: entry point; setModeCode: for ordinal 31 the code, or -1 for
    // any; reason: low 14 bits of the failure; times: how many calls fail.
    void InjectFailure(int32_t ordinal, int32_t setModeCode, int32_t reason, int32_t times);
    void InjectTimeouts(int32_t times);
    void ClearInjections();
    void SetDeviceCount(int32_t count);
    void SetEnrollType(int32_t type);
    void SetLedQueryImplemented(bool on);
    void SetSeed(uint64_t seed);
    void SetPbaEnabled(bool on);
    void SetPbaSolutionType(int32_t type);
    Controls CurrentControls() const;
    bool LedOn() const;
    std::string Status() const;

    // Estimate advice: learning is advised for a match that is good but not
    // yet excellent.
    static constexpr int kLearnBelowScore = 60;

private:
    using Clock = std::chrono::steady_clock;
    struct Injection {
        int32_t ordinal, setModeCode, reason, remaining;
    };
    struct LedState {
        bool on = false;
        uint32_t mask = 0x30;
        bool blinking = false;
        Clock::time_point blinkStart{};
        uint32_t blinkDurationMs = 0, blinkCycleMs = 0;
        bool onAfter = false;
    };
    struct Device {
        PbaStore pba;
        LedState led;
    };

    // Which injections a QRVHT330SetMode call takes: a control call also those
    // that name no code; the HT420 translation only those that name code 999,
    // so that a failure meant for the control codes never swallows the
    // translation of the failure it caused.
    enum class CodeMatch { AnyOrSame, SameOnly };
    std::optional<int32_t> TakeInjectionLocked(int32_t ordinal, int32_t setModeCode = -1, CodeMatch match = CodeMatch::AnyOrSame);
    bool DevicePresentLocked() const { return selected_ < controls_.deviceCount; }
    Device& CurrentLocked() { return devices_[static_cast<size_t>(selected_)]; }
    static bool LedOnAt(const LedState& led, Clock::time_point now);
    ByteOutcome PbaCall(int32_t ordinal, const std::function<Reason(PbaStore&)>& op);
    template <typename Fn> void Change(Fn&& fn);  // a control change under the lock, then wake waiters

    fingerprint::CaptureBuffers captureBuffers_{kSensorImage};  // per thread: needs no lock
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // any control change, abort
    Controls controls_;
    std::deque<int32_t> verdicts_;
    std::vector<Injection> injections_;
    int32_t timeoutsToInject_ = 0;
    uint64_t abortGeneration_ = 0;
    uint64_t captureCounter_ = 0;
    bool capturing_ = false;
    // NavigationStart calls between their checks under mutex_ and the pump
    // running: a capture counts them as navigation, so that a capture and a
    // navigation never both get the sensor.
    int32_t navigationStarting_ = 0;
    int32_t model_ = HSX_Model603;
    int32_t selected_ = 0;
    int32_t openCount_ = 0;
    std::array<Device, kMaxDevices> devices_{};
    // Last capture and match, as codes 897, 899, 602 and 605 report them.
    int32_t lastVerdict_ = 0, lastFrameRate_ = 0, lastScore_ = 0, lastMinutiae_ = 0;
    std::shared_ptr<const fingerprint::PreparedFeatures> identifyProbe_;  // prepared once for every record
    HalvardAttunementLearnFn learnEntry_ = nullptr;
    HalvardAttunementEstimateFn estimateEntry_ = nullptr;
    NavigationPump navigation_;
};

}  // namespace halvard::sim
