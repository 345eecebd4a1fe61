// The sensor library as the pages see it: every entry point under its own
// name, bound by ordinal from a loaded module (see sensor_module_abi.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sensor_module_abi.h"

namespace sdk {

// Codes of the multiplexed control call QRVHT330SetMode.
namespace mode {
inline constexpr int32_t kAttunementTable = 0;
inline constexpr int32_t kEnrollType = 2;
inline constexpr int32_t kDeviceCount = 11;
inline constexpr int32_t kSelectDevice = 13;
inline constexpr int32_t kMatchScore = 602;
inline constexpr int32_t kImage = 603;  // p1 -> 3: size query; p1 -> 0: register the capture buffer
inline constexpr int32_t kMinutia = 605;
inline constexpr int32_t kVersion = 666;
inline constexpr int32_t kHt420Pixels = 777;
inline constexpr int32_t kSwipeVerdict = 897;
inline constexpr int32_t kFrameRate = 899;
inline constexpr int32_t kLedMask = 990;
inline constexpr int32_t kLedState = 991;
inline constexpr int32_t kModelOrTranslate = 999;  // p1 -> 1: model selection; p1 -> 801: translate a code
}  // namespace mode

// The fixed text passed in p2 of several control codes.
inline constexpr char kTag[] = "VEdari";

class SensorLibrary {
public:
    // Binds every entry point from the module's table. Ordinals the pages call
    // that the module lacks are listed in MissingOrdinals().
    explicit SensorLibrary(const HalvardSensorModule& module);

    // The ordinals (with names) the pages call that the module does not supply.
    const std::vector<std::string>& MissingEntryPoints() const { return missing_; }
    bool Complete() const { return missing_.empty(); }

    int32_t SensorOpen() const;
    int32_t CaptureImage(uint8_t* work22500, uint8_t* work9216, uint8_t* features, int32_t* featureLength,
                         int32_t timeoutMs) const;
    int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength) const;
    int32_t IdentifyBegin(const uint8_t* probe) const;
    int32_t MatchTemplate(const uint8_t* storedTemplate) const;
    void IdentifyEnd() const;
    int32_t PbaLogonTest(int32_t mode) const;
    int32_t DevicePresent() const;
    void SensorAbort() const;
    int32_t QRVHT330SetMode(int32_t code, void* p1, void* p2) const;
    int32_t NavigationStart() const;
    int32_t NavigationStop() const;
    void NavigationSetCallback(HalvardNavigationCallback callback, void* context) const;
    void NavigationSetTouchCallback(HalvardTouchNavigationCallback callback, void* context) const;
    uint8_t PbaStoreFinger(uint8_t* outId, int32_t one, const uint8_t* templateCopy) const;
    uint8_t PbaReadFinger(uint8_t id, uint8_t* outByte, uint8_t* record512) const;
    uint8_t PbaDeleteFinger(uint8_t id) const;
    uint8_t PbaGetFingerCount(uint8_t* outCount) const;
    uint8_t PbaListFingers(uint8_t* list64) const;
    uint8_t PbaFormat() const;
    uint8_t PbaLogonFinger(uint8_t* outId) const;
    uint8_t PbaEnable() const;
    uint8_t PbaDisable() const;
    uint8_t PbaGetStatus() const;
    uint8_t PbaUpdateFinger(uint8_t id, int32_t one, const uint8_t* templateCopy) const;
    uint8_t PbaStorePassword(uint8_t* outId, int32_t one, const uint8_t* password32) const;
    uint8_t PbaUpdatePassword(uint8_t id, const uint8_t* password32) const;
    uint8_t PbaDeletePassword(uint8_t id) const;
    uint8_t PbaListPasswords(uint8_t* list10) const;
    uint8_t PbaGetPasswordCount(uint8_t* outCount) const;
    uint8_t PbaGetPassword(uint8_t id, uint8_t* password32) const;
    uint8_t PbaGetDisabledTemplateCount(uint8_t* outCount) const;
    uint8_t PbaEnableTemplate(uint8_t id, int32_t one) const;
    uint8_t PbaDisableTemplate(uint8_t id, int32_t one) const;
    void LedSet(int32_t on) const;
    uint8_t LedBlink(uint32_t period, uint32_t time, int32_t onAfter) const;
    int32_t IsLEDEnable(int32_t* enabled) const;
    uint8_t PbaGetSolutionType(int32_t* type) const;

    // The calling thread's failure code of its last byte-result call.
    int32_t GetLastError() const;

    // Translates a result code into the HT420 convention (control code 999 with 801).
    int32_t FormatSdkError(int32_t result) const;

private:
    template <typename Fn> Fn Bind(int ordinal, const char* name);

    const HalvardSensorModule& module_;
    std::vector<std::string> missing_;

    HalvardSensorOpenFn sensorOpen_ = nullptr;
    HalvardCaptureImageFn captureImage_ = nullptr;
    HalvardCreateEnrollTemplateFn createEnrollTemplate_ = nullptr;
    HalvardIdentifyBeginFn identifyBegin_ = nullptr;
    HalvardMatchTemplateFn matchTemplate_ = nullptr;
    HalvardIdentifyEndFn identifyEnd_ = nullptr;
    HalvardPbaLogonTestFn pbaLogonTest_ = nullptr;
    HalvardDevicePresentFn devicePresent_ = nullptr;
    HalvardSensorAbortFn sensorAbort_ = nullptr;
    HalvardSetModeFn setMode_ = nullptr;
    HalvardNavigationStartFn navigationStart_ = nullptr;
    HalvardNavigationStopFn navigationStop_ = nullptr;
    HalvardNavigationSetCallbackFn navigationSetCallback_ = nullptr;
    HalvardNavigationSetTouchCallbackFn navigationSetTouchCallback_ = nullptr;
    HalvardPbaStoreFingerFn pbaStoreFinger_ = nullptr;
    HalvardPbaReadFingerFn pbaReadFinger_ = nullptr;
    HalvardPbaDeleteFingerFn pbaDeleteFinger_ = nullptr;
    HalvardPbaGetCountFn pbaGetFingerCount_ = nullptr;
    HalvardPbaListFingersFn pbaListFingers_ = nullptr;
    HalvardPbaNoArgFn pbaFormat_ = nullptr;
    HalvardPbaLogonFingerFn pbaLogonFinger_ = nullptr;
    HalvardPbaNoArgFn pbaEnable_ = nullptr;
    HalvardPbaNoArgFn pbaDisable_ = nullptr;
    HalvardPbaNoArgFn pbaGetStatus_ = nullptr;
    HalvardPbaUpdateFingerFn pbaUpdateFinger_ = nullptr;
    HalvardPbaStorePasswordFn pbaStorePassword_ = nullptr;
    HalvardPbaUpdatePasswordFn pbaUpdatePassword_ = nullptr;
    HalvardPbaIdFn pbaDeletePassword_ = nullptr;
    HalvardPbaListPasswordsFn pbaListPasswords_ = nullptr;
    HalvardPbaGetCountFn pbaGetPasswordCount_ = nullptr;
    HalvardPbaGetPasswordFn pbaGetPassword_ = nullptr;
    HalvardPbaGetCountFn pbaGetDisabledTemplateCount_ = nullptr;
    HalvardPbaTemplateSwitchFn pbaEnableTemplate_ = nullptr;
    HalvardPbaTemplateSwitchFn pbaDisableTemplate_ = nullptr;
    HalvardLedSetFn ledSet_ = nullptr;
    HalvardLedBlinkFn ledBlink_ = nullptr;
    HalvardIsLEDEnableFn isLedEnable_ = nullptr;
    HalvardPbaGetSolutionTypeFn pbaGetSolutionType_ = nullptr;
};

}  // namespace sdk
