#include "sdk/sensor_library.h"

namespace sdk {

template <typename Fn> Fn SensorLibrary::Bind(int ordinal, const char* name) {
    HalvardAnyFn entry = nullptr;
    if (module_.entries != nullptr && static_cast<uint32_t>(ordinal) < module_.entry_count)
        entry = module_.entries[ordinal];
    if (entry == nullptr) {
        missing_.push_back(std::string(name) + " (ordinal " + std::to_string(ordinal) + ")");
        return nullptr;
    }
    // The table stores every entry point as a generic function pointer; casting
    // back to the entry point's own type before calling is well defined.
    return reinterpret_cast<Fn>(entry);
}

SensorLibrary::SensorLibrary(const HalvardSensorModule& module) : module_(module) {
    sensorOpen_ = Bind<HalvardSensorOpenFn>(HSO_SensorOpen, "SensorOpen");
    captureImage_ = Bind<HalvardCaptureImageFn>(HSO_CaptureImage, "CaptureImage");
    createEnrollTemplate_ = Bind<HalvardCreateEnrollTemplateFn>(HSO_CreateEnrollTemplate, "CreateEnrollTemplate");
    identifyBegin_ = Bind<HalvardIdentifyBeginFn>(HSO_IdentifyBegin, "IdentifyBegin");
    matchTemplate_ = Bind<HalvardMatchTemplateFn>(HSO_MatchTemplate, "MatchTemplate");
    identifyEnd_ = Bind<HalvardIdentifyEndFn>(HSO_IdentifyEnd, "IdentifyEnd");
    pbaLogonTest_ = Bind<HalvardPbaLogonTestFn>(HSO_PbaLogonTest, "PbaLogonTest");
    devicePresent_ = Bind<HalvardDevicePresentFn>(HSO_DevicePresent, "DevicePresent");
    sensorAbort_ = Bind<HalvardSensorAbortFn>(HSO_SensorAbort, "SensorAbort");
    setMode_ = Bind<HalvardSetModeFn>(HSO_QRVHT330SetMode, "QRVHT330SetMode");
    navigationStart_ = Bind<HalvardNavigationStartFn>(HSO_NavigationStart, "NavigationStart");
    navigationStop_ = Bind<HalvardNavigationStopFn>(HSO_NavigationStop, "NavigationStop");
    navigationSetCallback_ =
        Bind<HalvardNavigationSetCallbackFn>(HSO_NavigationSetCallback, "NavigationSetCallback");
    navigationSetTouchCallback_ =
        Bind<HalvardNavigationSetTouchCallbackFn>(HSO_NavigationSetTouchCallback, "NavigationSetTouchCallback");
    pbaStoreFinger_ = Bind<HalvardPbaStoreFingerFn>(HSO_PbaStoreFinger, "PbaStoreFinger");
    pbaReadFinger_ = Bind<HalvardPbaReadFingerFn>(HSO_PbaReadFinger, "PbaReadFinger");
    pbaDeleteFinger_ = Bind<HalvardPbaDeleteFingerFn>(HSO_PbaDeleteFinger, "PbaDeleteFinger");
    pbaGetFingerCount_ = Bind<HalvardPbaGetCountFn>(HSO_PbaGetFingerCount, "PbaGetFingerCount");
    pbaListFingers_ = Bind<HalvardPbaListFingersFn>(HSO_PbaListFingers, "PbaListFingers");
    pbaFormat_ = Bind<HalvardPbaNoArgFn>(HSO_PbaFormat, "PbaFormat");
    pbaLogonFinger_ = Bind<HalvardPbaLogonFingerFn>(HSO_PbaLogonFinger, "PbaLogonFinger");
    pbaEnable_ = Bind<HalvardPbaNoArgFn>(HSO_PbaEnable, "PbaEnable");
    pbaDisable_ = Bind<HalvardPbaNoArgFn>(HSO_PbaDisable, "PbaDisable");
    pbaGetStatus_ = Bind<HalvardPbaNoArgFn>(HSO_PbaGetStatus, "PbaGetStatus");
    pbaUpdateFinger_ = Bind<HalvardPbaUpdateFingerFn>(HSO_PbaUpdateFinger, "PbaUpdateFinger");
    pbaStorePassword_ = Bind<HalvardPbaStorePasswordFn>(HSO_PbaStorePassword, "PbaStorePassword");
    pbaUpdatePassword_ = Bind<HalvardPbaUpdatePasswordFn>(HSO_PbaUpdatePassword, "PbaUpdatePassword");
    pbaDeletePassword_ = Bind<HalvardPbaIdFn>(HSO_PbaDeletePassword, "PbaDeletePassword");
    pbaListPasswords_ = Bind<HalvardPbaListPasswordsFn>(HSO_PbaListPasswords, "PbaListPasswords");
    pbaGetPasswordCount_ = Bind<HalvardPbaGetCountFn>(HSO_PbaGetPasswordCount, "PbaGetPasswordCount");
    pbaGetPassword_ = Bind<HalvardPbaGetPasswordFn>(HSO_PbaGetPassword, "PbaGetPassword");
    pbaGetDisabledTemplateCount_ =
        Bind<HalvardPbaGetCountFn>(HSO_PbaGetDisabledTemplateCount, "PbaGetDisabledTemplateCount");
    pbaEnableTemplate_ = Bind<HalvardPbaTemplateSwitchFn>(HSO_PbaEnableTemplate, "PbaEnableTemplate");
    pbaDisableTemplate_ = Bind<HalvardPbaTemplateSwitchFn>(HSO_PbaDisableTemplate, "PbaDisableTemplate");
    ledSet_ = Bind<HalvardLedSetFn>(HSO_LedSet, "LedSet");
    ledBlink_ = Bind<HalvardLedBlinkFn>(HSO_LedBlink, "LedBlink");
    isLedEnable_ = Bind<HalvardIsLEDEnableFn>(HSO_IsLEDEnable, "IsLEDEnable");
    pbaGetSolutionType_ = Bind<HalvardPbaGetSolutionTypeFn>(HSO_PbaGetSolutionType, "PbaGetSolutionType");
    if (module_.last_error == nullptr) missing_.push_back("last_error (the failure code of byte-result calls)");
}

int32_t SensorLibrary::SensorOpen() const { return sensorOpen_(); }
int32_t SensorLibrary::CaptureImage(uint8_t* work22500, uint8_t* work9216, uint8_t* features,
                                    int32_t* featureLength, int32_t timeoutMs) const {
    return captureImage_(work22500, work9216, features, featureLength, timeoutMs);
}
int32_t SensorLibrary::CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features,
                                            int32_t* featureLength) const {
    return createEnrollTemplate_(slots, features, featureLength);
}
int32_t SensorLibrary::IdentifyBegin(const uint8_t* probe) const { return identifyBegin_(probe); }
int32_t SensorLibrary::MatchTemplate(const uint8_t* storedTemplate) const { return matchTemplate_(storedTemplate); }
void SensorLibrary::IdentifyEnd() const { identifyEnd_(); }
int32_t SensorLibrary::PbaLogonTest(int32_t mode) const { return pbaLogonTest_(mode); }
int32_t SensorLibrary::DevicePresent() const { return devicePresent_(); }
void SensorLibrary::SensorAbort() const { sensorAbort_(); }
int32_t SensorLibrary::QRVHT330SetMode(int32_t code, void* p1, void* p2) const { return setMode_(code, p1, p2); }
int32_t SensorLibrary::NavigationStart() const { return navigationStart_(); }
int32_t SensorLibrary::NavigationStop() const { return navigationStop_(); }
void SensorLibrary::NavigationSetCallback(HalvardNavigationCallback callback, void* context) const {
    navigationSetCallback_(callback, context);
}
void SensorLibrary::NavigationSetTouchCallback(HalvardTouchNavigationCallback callback, void* context) const {
    navigationSetTouchCallback_(callback, context);
}
uint8_t SensorLibrary::PbaStoreFinger(uint8_t* outId, int32_t one, const uint8_t* templateCopy) const {
    return pbaStoreFinger_(outId, one, templateCopy);
}
uint8_t SensorLibrary::PbaReadFinger(uint8_t id, uint8_t* outByte, uint8_t* record512) const {
    return pbaReadFinger_(id, outByte, record512);
}
uint8_t SensorLibrary::PbaDeleteFinger(uint8_t id) const { return pbaDeleteFinger_(id); }
uint8_t SensorLibrary::PbaGetFingerCount(uint8_t* outCount) const { return pbaGetFingerCount_(outCount); }
uint8_t SensorLibrary::PbaListFingers(uint8_t* list64) const { return pbaListFingers_(list64); }
uint8_t SensorLibrary::PbaFormat() const { return pbaFormat_(); }
uint8_t SensorLibrary::PbaLogonFinger(uint8_t* outId) const { return pbaLogonFinger_(outId); }
uint8_t SensorLibrary::PbaEnable() const { return pbaEnable_(); }
uint8_t SensorLibrary::PbaDisable() const { return pbaDisable_(); }
uint8_t SensorLibrary::PbaGetStatus() const { return pbaGetStatus_(); }
uint8_t SensorLibrary::PbaUpdateFinger(uint8_t id, int32_t one, const uint8_t* templateCopy) const {
    return pbaUpdateFinger_(id, one, templateCopy);
}
uint8_t SensorLibrary::PbaStorePassword(uint8_t* outId, int32_t one, const uint8_t* password32) const {
    return pbaStorePassword_(outId, one, password32);
}
uint8_t SensorLibrary::PbaUpdatePassword(uint8_t id, const uint8_t* password32) const {
    return pbaUpdatePassword_(id, password32);
}
uint8_t SensorLibrary::PbaDeletePassword(uint8_t id) const { return pbaDeletePassword_(id); }
uint8_t SensorLibrary::PbaListPasswords(uint8_t* list10) const { return pbaListPasswords_(list10); }
uint8_t SensorLibrary::PbaGetPasswordCount(uint8_t* outCount) const { return pbaGetPasswordCount_(outCount); }
uint8_t SensorLibrary::PbaGetPassword(uint8_t id, uint8_t* password32) const {
    return pbaGetPassword_(id, password32);
}
uint8_t SensorLibrary::PbaGetDisabledTemplateCount(uint8_t* outCount) const {
    return pbaGetDisabledTemplateCount_(outCount);
}
uint8_t SensorLibrary::PbaEnableTemplate(uint8_t id, int32_t one) const { return pbaEnableTemplate_(id, one); }
uint8_t SensorLibrary::PbaDisableTemplate(uint8_t id, int32_t one) const { return pbaDisableTemplate_(id, one); }
void SensorLibrary::LedSet(int32_t on) const { ledSet_(on); }
uint8_t SensorLibrary::LedBlink(uint32_t period, uint32_t time, int32_t onAfter) const {
    return ledBlink_(period, time, onAfter);
}
int32_t SensorLibrary::IsLEDEnable(int32_t* enabled) const { return isLedEnable_(enabled); }
uint8_t SensorLibrary::PbaGetSolutionType(int32_t* type) const { return pbaGetSolutionType_(type); }

int32_t SensorLibrary::GetLastError() const { return module_.last_error(); }

int32_t SensorLibrary::FormatSdkError(int32_t result) const {
    int32_t translate = 801;
    int32_t code = result;
    setMode_(mode::kModelOrTranslate, &translate, &code);
    return code;
}

}  // namespace sdk
