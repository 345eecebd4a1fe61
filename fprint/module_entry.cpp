// The module's exported surface: the descriptor with its entry table and the
// per-thread last failure code. Everything a libfprint reader cannot do (the
// PBA store, navigation, LEDs) answers "not implemented".
#include <array>

#include "fprint_sensor.h"
#include "reasons.h"
#include "sensor_module_abi.h"

#define HALVARD_EXPORT __attribute__((visibility("default")))

namespace halvard::fprint {
namespace {

thread_local int32_t t_lastError = 0;

FprintSensor& Sensor() {
    static FprintSensor sensor;
    return sensor;
}

int32_t NotImplemented() { return FailureCode(Reason::NotImplemented); }

uint8_t ByteNotImplemented() {
    t_lastError = FailureCode(Reason::NotImplemented);
    return FailureByte(static_cast<int32_t>(Reason::NotImplemented));
}

int32_t LastError() { return t_lastError; }

int32_t SensorOpen() { return Sensor().SensorOpen(); }
int32_t CaptureImage(uint8_t*, uint8_t*, uint8_t* features, int32_t* featureLength, int32_t timeoutMs) {
    return Sensor().CaptureImage(features, featureLength, timeoutMs);
}
int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength) {
    return Sensor().CreateEnrollTemplate(slots, features, featureLength);
}
int32_t IdentifyBegin(const uint8_t* probe) { return Sensor().IdentifyBegin(probe); }
int32_t MatchTemplate(const uint8_t* storedTemplate) { return Sensor().MatchTemplate(storedTemplate); }
void IdentifyEnd() { Sensor().IdentifyEnd(); }
int32_t PbaLogonTest(int32_t) { return NotImplemented(); }
int32_t DevicePresent() { return Sensor().DevicePresent(); }
void SensorAbort() { Sensor().SensorAbort(); }
int32_t SetMode(int32_t code, void* p1, void* p2) { return Sensor().SetMode(code, p1, p2); }
int32_t NavigationStart() { return NotImplemented(); }
int32_t NavigationStop() { return NotImplemented(); }
void NavigationSetCallback(HalvardNavigationCallback, void*) {}
void NavigationSetTouchCallback(HalvardTouchNavigationCallback, void*) {}
uint8_t PbaStoreFinger(uint8_t*, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaReadFinger(uint8_t, uint8_t*, uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaId(uint8_t) { return ByteNotImplemented(); }
uint8_t PbaCount(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaNoArg() { return ByteNotImplemented(); }
uint8_t PbaUpdateFinger(uint8_t, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaStorePassword(uint8_t*, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaUpdatePassword(uint8_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaGetPassword(uint8_t, uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaTemplateSwitch(uint8_t, int32_t) { return ByteNotImplemented(); }
uint8_t PbaGetSolutionType(int32_t*) { return ByteNotImplemented(); }
void LedSet(int32_t) {}
uint8_t LedBlink(uint32_t, uint32_t, int32_t) { return ByteNotImplemented(); }
int32_t IsLEDEnable(int32_t*) { return NotImplemented(); }

template <typename Fn> HalvardAnyFn Entry(Fn fn) { return reinterpret_cast<HalvardAnyFn>(fn); }

// Each entry is checked against the signature the application casts it to.
std::array<HalvardAnyFn, HSO_OrdinalLimit> MakeEntries() {
    std::array<HalvardAnyFn, HSO_OrdinalLimit> e{};
    e[HSO_SensorOpen] = Entry<HalvardSensorOpenFn>(&SensorOpen);
    e[HSO_CaptureImage] = Entry<HalvardCaptureImageFn>(&CaptureImage);
    e[HSO_CreateEnrollTemplate] = Entry<HalvardCreateEnrollTemplateFn>(&CreateEnrollTemplate);
    e[HSO_IdentifyBegin] = Entry<HalvardIdentifyBeginFn>(&IdentifyBegin);
    e[HSO_MatchTemplate] = Entry<HalvardMatchTemplateFn>(&MatchTemplate);
    e[HSO_IdentifyEnd] = Entry<HalvardIdentifyEndFn>(&IdentifyEnd);
    e[HSO_PbaLogonTest] = Entry<HalvardPbaLogonTestFn>(&PbaLogonTest);
    e[HSO_DevicePresent] = Entry<HalvardDevicePresentFn>(&DevicePresent);
    e[HSO_SensorAbort] = Entry<HalvardSensorAbortFn>(&SensorAbort);
    e[HSO_QRVHT330SetMode] = Entry<HalvardSetModeFn>(&SetMode);
    e[HSO_NavigationStart] = Entry<HalvardNavigationStartFn>(&NavigationStart);
    e[HSO_NavigationStop] = Entry<HalvardNavigationStopFn>(&NavigationStop);
    e[HSO_NavigationSetCallback] = Entry<HalvardNavigationSetCallbackFn>(&NavigationSetCallback);
    e[HSO_NavigationSetTouchCallback] = Entry<HalvardNavigationSetTouchCallbackFn>(&NavigationSetTouchCallback);
    e[HSO_PbaStoreFinger] = Entry<HalvardPbaStoreFingerFn>(&PbaStoreFinger);
    e[HSO_PbaReadFinger] = Entry<HalvardPbaReadFingerFn>(&PbaReadFinger);
    e[HSO_PbaDeleteFinger] = Entry<HalvardPbaDeleteFingerFn>(&PbaId);
    e[HSO_PbaGetFingerCount] = Entry<HalvardPbaGetCountFn>(&PbaCount);
    e[HSO_PbaListFingers] = Entry<HalvardPbaListFingersFn>(&PbaCount);
    e[HSO_PbaFormat] = Entry<HalvardPbaNoArgFn>(&PbaNoArg);
    e[HSO_PbaLogonFinger] = Entry<HalvardPbaLogonFingerFn>(&PbaCount);
    e[HSO_PbaEnable] = Entry<HalvardPbaNoArgFn>(&PbaNoArg);
    e[HSO_PbaDisable] = Entry<HalvardPbaNoArgFn>(&PbaNoArg);
    e[HSO_PbaGetStatus] = Entry<HalvardPbaNoArgFn>(&PbaNoArg);
    e[HSO_PbaUpdateFinger] = Entry<HalvardPbaUpdateFingerFn>(&PbaUpdateFinger);
    e[HSO_PbaStorePassword] = Entry<HalvardPbaStorePasswordFn>(&PbaStorePassword);
    e[HSO_PbaUpdatePassword] = Entry<HalvardPbaUpdatePasswordFn>(&PbaUpdatePassword);
    e[HSO_PbaDeletePassword] = Entry<HalvardPbaIdFn>(&PbaId);
    e[HSO_PbaListPasswords] = Entry<HalvardPbaListPasswordsFn>(&PbaCount);
    e[HSO_PbaGetPasswordCount] = Entry<HalvardPbaGetCountFn>(&PbaCount);
    e[HSO_PbaGetPassword] = Entry<HalvardPbaGetPasswordFn>(&PbaGetPassword);
    e[HSO_PbaGetDisabledTemplateCount] = Entry<HalvardPbaGetCountFn>(&PbaCount);
    e[HSO_PbaEnableTemplate] = Entry<HalvardPbaTemplateSwitchFn>(&PbaTemplateSwitch);
    e[HSO_PbaDisableTemplate] = Entry<HalvardPbaTemplateSwitchFn>(&PbaTemplateSwitch);
    e[HSO_LedSet] = Entry<HalvardLedSetFn>(&LedSet);
    e[HSO_LedBlink] = Entry<HalvardLedBlinkFn>(&LedBlink);
    e[HSO_IsLEDEnable] = Entry<HalvardIsLEDEnableFn>(&IsLEDEnable);
    e[HSO_PbaGetSolutionType] = Entry<HalvardPbaGetSolutionTypeFn>(&PbaGetSolutionType);
    return e;
}

const std::array<HalvardAnyFn, HSO_OrdinalLimit> kEntries = MakeEntries();
const HalvardSensorModule kDescriptor{HALVARD_SENSOR_ABI_VERSION, HSO_OrdinalLimit, kEntries.data(), &LastError};

}  // namespace
}  // namespace halvard::fprint

extern "C" HALVARD_EXPORT const HalvardSensorModule* halvard_sensor_module(void) { return &halvard::fprint::kDescriptor; }
