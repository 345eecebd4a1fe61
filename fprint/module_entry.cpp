// The module's exported surface: the descriptor with its entry table and the
// per-thread last failure code. Everything a libfprint reader cannot do (the
// PBA store, navigation, LEDs) answers "not implemented".
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "fprint_sensor.h"
#include "reasons.h"
#include "sensor_module_abi.h"
#include "sensor_module_support.h"

#define HALVARD_EXPORT __attribute__((visibility("default")))

namespace halvard::fprint {
namespace {

thread_local int32_t t_lastError = 0;

// Made on first use, ended by shutdown (or when the module is unloaded).
std::mutex g_sensorMutex;
std::unique_ptr<FprintSensor> g_sensor;

FprintSensor& Sensor() {
    std::lock_guard lock(g_sensorMutex);
    if (!g_sensor) g_sensor = std::make_unique<FprintSensor>();
    return *g_sensor;
}

void Shutdown() {
    std::unique_ptr<FprintSensor> ending;
    {
        std::lock_guard lock(g_sensorMutex);
        ending = std::move(g_sensor);
    }
}

int32_t ListDevices(HalvardDeviceInfo* out, int32_t capacity) {
    const auto devices = Sensor().Devices();
    int32_t captureIndex = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        const DeviceDescription& d = devices[i];
        const int32_t index = d.canCapture ? captureIndex++ : -1;  // only readers that capture can be selected
        if (!out || static_cast<int64_t>(i) >= capacity) continue;
        HalvardDeviceInfo& info = out[i];
        info = HalvardDeviceInfo{};
        info.index = index;
        info.can_capture = d.canCapture ? 1 : 0;
        std::snprintf(info.name, sizeof info.name, "%s", d.name.c_str());
        std::snprintf(info.driver, sizeof info.driver, "%s", d.driver.c_str());
    }
    return static_cast<int32_t>(devices.size());
}

int32_t LastErrorText(char* out, int32_t capacity) { return module::CopyText(FprintSensor::FailureText(), out, capacity); }

// Every entry point starts with no failure text, and every failure ends with
// one: what the reader or libfprint said, or else what the reason means.
template <auto Fn> struct Tracked;
template <typename R, typename... A, R (*Fn)(A...)> struct Tracked<Fn> {
    static R Call(A... args) {
        FprintSensor::ClearFailureText();
        if constexpr (std::is_void_v<R>) {
            Fn(args...);
        } else {
            const R result = Fn(args...);
            const int32_t code = std::is_same_v<R, uint8_t> ? (result != HSB_Success ? t_lastError : 0) : result;
            // "No match" is the answer of a comparison, not a failure of the
            // reader: an identification meets it once per stored template.
            if (code < 0 && halvard_reason_of(code) != HSR_NoMatch && FprintSensor::FailureText().empty())
                FprintSensor::SetFailureText(std::string(ReasonText(halvard_reason_of(code))));
            return result;
        }
    }
};

int32_t NotImplemented() { return Fail(HSR_NotImplemented); }

uint8_t ByteNotImplemented() {
    t_lastError = Fail(HSR_NotImplemented);
    return HSB_Other;
}

int32_t LastError() { return t_lastError; }

// Each function carries the name of its entry point, so the interface
// header's list builds the table.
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
int32_t QRVHT330SetMode(int32_t code, void* p1, void* p2) { return Sensor().SetMode(code, p1, p2); }
int32_t NavigationStart() { return NotImplemented(); }
int32_t NavigationStop() { return NotImplemented(); }
void NavigationSetCallback(HalvardNavigationCallback, void*) {}  // no motion is ever reported
void NavigationSetTouchCallback(HalvardTouchNavigationCallback, void*) {}
uint8_t PbaStoreFinger(uint8_t*, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaReadFinger(uint8_t, uint8_t*, uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaDeleteFinger(uint8_t) { return ByteNotImplemented(); }
uint8_t PbaGetFingerCount(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaListFingers(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaFormat() { return ByteNotImplemented(); }
uint8_t PbaLogonFinger(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaEnable() { return ByteNotImplemented(); }
uint8_t PbaDisable() { return ByteNotImplemented(); }
uint8_t PbaGetStatus() { return ByteNotImplemented(); }
uint8_t PbaUpdateFinger(uint8_t, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaStorePassword(uint8_t*, int32_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaUpdatePassword(uint8_t, const uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaDeletePassword(uint8_t) { return ByteNotImplemented(); }
uint8_t PbaListPasswords(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaGetPasswordCount(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaGetPassword(uint8_t, uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaGetDisabledTemplateCount(uint8_t*) { return ByteNotImplemented(); }
uint8_t PbaEnableTemplate(uint8_t, int32_t) { return ByteNotImplemented(); }
uint8_t PbaDisableTemplate(uint8_t, int32_t) { return ByteNotImplemented(); }
void LedSet(int32_t) {}  // there is no LED to switch
uint8_t LedBlink(uint32_t, uint32_t, int32_t) { return ByteNotImplemented(); }
int32_t IsLEDEnable(int32_t*) { return NotImplemented(); }
uint8_t PbaGetSolutionType(int32_t*) { return ByteNotImplemented(); }

module::EntryTable MakeEntries() {
    module::EntryTable table{};
#define HALVARD_MODULE_ENTRY(name) &Tracked<&name>::Call
    HALVARD_FILL_MODULE_ENTRY_TABLE(table);
#undef HALVARD_MODULE_ENTRY
    return table;
}

const module::EntryTable kEntries = MakeEntries();
const HalvardSensorModule kDescriptor{
    .abi_version = HALVARD_SENSOR_ABI_VERSION,
    .entry_count = HSO_OrdinalLimit,
    .entries = kEntries.data(),
    .last_error = &LastError,
    .description = "libfprint readers",
    .list_devices = &ListDevices,
    .last_error_text = &LastErrorText,
    .shutdown = &Shutdown,
};

}  // namespace
}  // namespace halvard::fprint

extern "C" HALVARD_EXPORT const HalvardSensorModule* halvard_sensor_module(void) { return &halvard::fprint::kDescriptor; }
