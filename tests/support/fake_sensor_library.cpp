/*
 * Provides an in-process fake of the sensor module: a HalvardSensorModule descriptor whose entry
 * table points at trampolines in this file. Each trampoline first records a text form of its call
 * under a mutex, then runs the script the test set on the single live FakeSensorLibrary, or a
 * built-in default when none is set. Trampolines find that object through Instance, which throws
 * when no fake exists, and the constructor throws if a second one is made. The last error code and
 * last error text are thread_local, so a failure set on one thread is not seen on another. Tests
 * then read the recorded calls, count aborts or wait for them.
 */
#include "tests/support/fake_sensor_library.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/format.h"
#include "sdk/sensor_module_support.h"

namespace testing_support {

namespace {

// Set by the constructor and cleared by the destructor.
FakeSensorLibrary* g_instance = nullptr;
// Each byte call resets it to 0 before running its script, so a script that calls SetLastError
// leaves its code in place for that thread only.
thread_local int32_t t_lastError = 0;
// Cleared at the start of every recorded call; while empty, the text hook falls back to the fake's
// library-wide lastErrorText.
thread_local std::string t_lastErrorText;

// Records only whether a pointer is null, so the call log matches across runs whatever the
// addresses.
std::string Ptr(const void* p) { return p == nullptr ? "null" : "ptr"; }
std::string Int(int64_t v) { return std::to_string(v); }

// Compares 7 bytes, the six letters and the terminating NUL, so p must point to at least 7
// readable bytes.
bool IsTag(const void* p) { return p != nullptr && std::memcmp(p, "VEdari", 7) == 0; }

// The fold adds a separator before every argument but the first: CallText("f", "a", "b") gives
// "f(a, b)", and no arguments give "f()".
template <typename... Args> std::string CallText(const char* name, Args... args) {
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + std::string(args), first = false), ...);
    return text + ")";
}

FakeSensorLibrary& F() { return FakeSensorLibrary::Instance(); }

std::vector<intptr_t> NoArgs() { return {}; }

// Records, clears the thread's failure code, then hands the script the entry name and its
// arguments widened to intptr_t; without a script every byte call succeeds with 1.
uint8_t ByteCall(const char* name, std::string recorded, std::vector<intptr_t> args) {
    F().Record(std::move(recorded));
    t_lastError = 0;
    if (F().byteCall) return F().byteCall(name, args);
    return 1;
}

// Trampolines: the module's entry points, forwarding to the fake's scripts.
int32_t SensorOpen() {
    F().Record("SensorOpen()");
    return F().sensorOpen();
}
// Without a script, DefaultCapture answers and the two image pointers and the time-out are only
// recorded.
int32_t CaptureImage(uint8_t* w1, uint8_t* w2, uint8_t* features, int32_t* length, int32_t timeout) {
    F().Record(CallText("CaptureImage", Ptr(w1), Ptr(w2), Ptr(features), Ptr(length), Int(timeout)));
    if (F().captureImage) return F().captureImage(w1, w2, features, length, timeout);
    return F().DefaultCapture(features, length);
}
// The default template is 400 bytes of 0xE7, so features must have room for at least 400 bytes.
int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* length) {
    F().Record(CallText("CreateEnrollTemplate", Ptr(slots), Ptr(features), Ptr(length)));
    if (F().createEnrollTemplate) return F().createEnrollTemplate(slots, features, length);
    *length = 400;
    std::memset(features, 0xE7, 400);
    return 0;
}
int32_t IdentifyBegin(const uint8_t* probe) {
    F().Record(CallText("IdentifyBegin", Ptr(probe)));
    return F().identifyBegin(probe);
}
int32_t MatchTemplate(const uint8_t* t) {
    F().Record(CallText("MatchTemplate", Ptr(t)));
    return F().matchTemplate(t);
}
void IdentifyEnd() { F().Record("IdentifyEnd()"); }
int32_t PbaLogonTest(int32_t mode) {
    F().Record(CallText("PbaLogonTest", Int(mode)));
    return F().pbaLogonTest(mode);
}
int32_t DevicePresent() {
    F().Record("DevicePresent()");
    return F().devicePresent();
}
// Counts the abort and wakes any WaitForAbort caller, after recording the call.
void SensorAbort() {
    F().Record("SensorAbort()");
    F().RecordAbort();
}
// The second argument is logged by code: the model-or-translate and select-device codes read it as
// an int32, the query codes log the tag text when it is present, and all others log null or ptr. A
// script that returns no value falls through to DefaultSetMode, so a test can override only the
// codes it cares about.
int32_t QRVHT330SetMode(int32_t code, void* p1, void* p2) {
    std::string second;
    if (code == HSM_ModelOrTranslate || code == HSM_SelectDevice)
        second = p2 ? Int(*static_cast<int32_t*>(p2)) : "null";
    else if (code == HSM_EnrollType || code == HSM_DeviceCount || code == HSM_MatchScore || code == HSM_MinutiaCount ||
             code == HSM_SwipeVerdict || code == HSM_FrameRate || code == HSM_LedMask)
        second = IsTag(p2) ? "\"VEdari\"" : Ptr(p2);
    else
        second = Ptr(p2);
    F().Record(CallText("QRVHT330SetMode", Int(code), p1 ? Int(*static_cast<int32_t*>(p1)) : "null", second));
    if (F().setMode) {
        if (auto r = F().setMode(code, p1, p2)) return *r;
    }
    return F().DefaultSetMode(code, p1, p2);
}
int32_t NavigationStart() {
    F().Record("NavigationStart()");
    return F().navigationStart();
}
int32_t NavigationStop() {
    F().Record("NavigationStop()");
    return F().navigationStop();
}
// Keeps the callback and its context so a test can raise navigation events through them later.
void NavigationSetCallback(HalvardNavigationCallback cb, void* ctx) {
    F().Record(CallText("NavigationSetCallback", Ptr(reinterpret_cast<void*>(cb)), Ptr(ctx)));
    F().navigationCallback = cb;
    F().navigationContext = ctx;
}
void NavigationSetTouchCallback(HalvardTouchNavigationCallback cb, void* ctx) {
    F().Record(CallText("NavigationSetTouchCallback", Ptr(reinterpret_cast<void*>(cb)), Ptr(ctx)));
    F().touchCallback = cb;
    F().touchContext = ctx;
}
// Turns pointers into intptr_t so they share one argument vector with the integer arguments.
intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }
uint8_t PbaStoreFinger(uint8_t* id, int32_t one, const uint8_t* t) {
    return ByteCall("PbaStoreFinger", CallText("PbaStoreFinger", Ptr(id), Int(one), Ptr(t)), {P(id), one, P(t)});
}
uint8_t PbaReadFinger(uint8_t id, uint8_t* out, uint8_t* record) {
    return ByteCall("PbaReadFinger", CallText("PbaReadFinger", Int(id), Ptr(out), Ptr(record)), {id, P(out), P(record)});
}
uint8_t PbaDeleteFinger(uint8_t id) { return ByteCall("PbaDeleteFinger", CallText("PbaDeleteFinger", Int(id)), {id}); }
uint8_t PbaGetFingerCount(uint8_t* c) {
    return ByteCall("PbaGetFingerCount", CallText("PbaGetFingerCount", Ptr(c)), {P(c)});
}
uint8_t PbaListFingers(uint8_t* l) { return ByteCall("PbaListFingers", CallText("PbaListFingers", Ptr(l)), {P(l)}); }
uint8_t PbaFormat() { return ByteCall("PbaFormat", "PbaFormat()", NoArgs()); }
uint8_t PbaLogonFinger(uint8_t* id) {
    return ByteCall("PbaLogonFinger", CallText("PbaLogonFinger", Ptr(id)), {P(id)});
}
uint8_t PbaEnable() { return ByteCall("PbaEnable", "PbaEnable()", NoArgs()); }
uint8_t PbaDisable() { return ByteCall("PbaDisable", "PbaDisable()", NoArgs()); }
uint8_t PbaGetStatus() { return ByteCall("PbaGetStatus", "PbaGetStatus()", NoArgs()); }
uint8_t PbaUpdateFinger(uint8_t id, int32_t one, const uint8_t* t) {
    return ByteCall("PbaUpdateFinger", CallText("PbaUpdateFinger", Int(id), Int(one), Ptr(t)), {id, one, P(t)});
}
uint8_t PbaStorePassword(uint8_t* id, int32_t one, const uint8_t* pw) {
    return ByteCall("PbaStorePassword", CallText("PbaStorePassword", Ptr(id), Int(one), Ptr(pw)), {P(id), one, P(pw)});
}
uint8_t PbaUpdatePassword(uint8_t id, const uint8_t* pw) {
    return ByteCall("PbaUpdatePassword", CallText("PbaUpdatePassword", Int(id), Ptr(pw)), {id, P(pw)});
}
uint8_t PbaDeletePassword(uint8_t id) {
    return ByteCall("PbaDeletePassword", CallText("PbaDeletePassword", Int(id)), {id});
}
uint8_t PbaListPasswords(uint8_t* l) {
    return ByteCall("PbaListPasswords", CallText("PbaListPasswords", Ptr(l)), {P(l)});
}
uint8_t PbaGetPasswordCount(uint8_t* c) {
    return ByteCall("PbaGetPasswordCount", CallText("PbaGetPasswordCount", Ptr(c)), {P(c)});
}
uint8_t PbaGetPassword(uint8_t id, uint8_t* pw) {
    return ByteCall("PbaGetPassword", CallText("PbaGetPassword", Int(id), Ptr(pw)), {id, P(pw)});
}
uint8_t PbaGetDisabledTemplateCount(uint8_t* c) {
    return ByteCall("PbaGetDisabledTemplateCount", CallText("PbaGetDisabledTemplateCount", Ptr(c)), {P(c)});
}
uint8_t PbaEnableTemplate(uint8_t id, int32_t one) {
    return ByteCall("PbaEnableTemplate", CallText("PbaEnableTemplate", Int(id), Int(one)), {id, one});
}
uint8_t PbaDisableTemplate(uint8_t id, int32_t one) {
    return ByteCall("PbaDisableTemplate", CallText("PbaDisableTemplate", Int(id), Int(one)), {id, one});
}
void LedSet(int32_t on) { F().Record(CallText("LedSet", Int(on))); }
uint8_t LedBlink(uint32_t period, uint32_t time, int32_t onAfter) {
    return ByteCall("LedBlink", CallText("LedBlink", Int(period), Int(time), Int(onAfter)), {period, time, onAfter});
}
int32_t IsLEDEnable(int32_t* enabled) {
    F().Record(CallText("IsLEDEnable", Ptr(enabled)));
    return F().isLedEnable(enabled);
}
uint8_t PbaGetSolutionType(int32_t* type) {
    return ByteCall("PbaGetSolutionType", CallText("PbaGetSolutionType", Ptr(type)), {P(type)});
}
int32_t LastError() { return t_lastError; }

// A scripted failure value is returned before anything is copied. Otherwise up to the smaller of
// capacity and the device count is copied, with a negative capacity read as 0, and the total is
// returned: 3 devices with capacity 2 copy two and return 3.
int32_t ListDevices(HalvardDeviceInfo* out, int32_t capacity) {
    F().Record(CallText("list_devices", Ptr(out), Int(capacity)));
    if (F().listDevicesFailure) return *F().listDevicesFailure;
    const auto& devices = F().devices;
    for (std::size_t i = 0; out != nullptr && i < devices.size() && i < std::size_t(std::max(capacity, 0)); ++i) out[i] = devices[i];
    return static_cast<int32_t>(devices.size());
}

// The calling thread's own text wins; the library-wide text is used only while the thread has
// none.
int32_t LastErrorText(char* out, int32_t capacity) {
    return halvard::module::CopyText(t_lastErrorText.empty() ? F().lastErrorText : t_lastErrorText, out, capacity);
}

// Only counts and records, so tests can check how many times shutdown was called.
void Shutdown() {
    F().Record("shutdown()");
    ++F().shutdownCount;
}

}  // namespace

// Every ordinal below HSO_OrdinalLimit starts null, and the fill macro then sets the entries it
// names; entry_count is the full table size, so an unfilled ordinal reads as a null slot.
FakeSensorLibrary::FakeSensorLibrary() : table_(HSO_OrdinalLimit, nullptr) {
    if (g_instance != nullptr) throw std::logic_error("only one FakeSensorLibrary at a time");
    g_instance = this;
    t_lastErrorText.clear();  // nothing left from an earlier fake on this thread
// Each entry the fill macro names becomes the address of the trampoline of that name in this file.
#define HALVARD_MODULE_ENTRY(name) &name
    HALVARD_FILL_MODULE_ENTRY_TABLE(table_);
#undef HALVARD_MODULE_ENTRY
    module_.abi_version = HALVARD_SENSOR_ABI_VERSION;
    module_.entry_count = static_cast<uint32_t>(table_.size());
    module_.entries = table_.data();
    module_.last_error = &LastError;
    module_.description = "fake sensor";
    module_.list_devices = &ListDevices;
    module_.last_error_text = &LastErrorText;
    module_.shutdown = &Shutdown;
}

// After this, Instance throws, and the descriptor's entry table is freed along with the object.
FakeSensorLibrary::~FakeSensorLibrary() { g_instance = nullptr; }

FakeSensorLibrary& FakeSensorLibrary::Instance() {
    if (g_instance == nullptr) throw std::logic_error("no FakeSensorLibrary");
    return *g_instance;
}

// at() throws for an ordinal outside the table; nulling a slot makes the module look as if it
// lacks that entry.
void FakeSensorLibrary::RemoveOrdinal(int ordinal) { table_.at(static_cast<std::size_t>(ordinal)) = nullptr; }

void FakeSensorLibrary::SetLastError(int32_t code) { t_lastError = code; }

void FakeSensorLibrary::SetLastErrorText(std::string text) { t_lastErrorText = std::move(text); }

// Clears the text before taking the lock, since it belongs to the calling thread alone and needs
// no lock.
void FakeSensorLibrary::Record(std::string call) {
    t_lastErrorText.clear();  // every entry point records its call first: a new call begins
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// The count changes under the lock and the notification is sent after it is released.
void FakeSensorLibrary::RecordAbort() {
    {
        std::lock_guard lock(mutex_);
        ++aborts_;
    }
    aborted_.notify_all();
}

int FakeSensorLibrary::AbortCount() const {
    std::lock_guard lock(mutex_);
    return aborts_;
}

// True once at least count aborts have been seen, false on time-out; the predicate also covers
// spurious wake-ups and aborts that came before the wait.
bool FakeSensorLibrary::WaitForAbort(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return aborted_.wait_for(lock, timeout, [&] { return aborts_ >= count; });
}

std::vector<std::string> FakeSensorLibrary::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// rfind(prefix, 0) == 0 is a starts-with test, so a prefix of "Pba" returns every PBA call in
// order.
std::vector<std::string> FakeSensorLibrary::CallsNamed(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> hits;
    for (const auto& c : calls_)
        if (c.rfind(prefix, 0) == 0) hits.push_back(c);
    return hits;
}

void FakeSensorLibrary::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Any non-negative result becomes 1; a negative one becomes minus its reason, so 0xA0070000 | 1026
// gives -1026.
int32_t FakeSensorLibrary::DefaultTranslate(int32_t result) { return result >= 0 ? 1 : -halvard_reason_of(result); }

// p1 is read as an int32. Translation rewrites the int32 at p2 only when p1 selects it. The
// version code copies two bytes of versionWord. The image query writes width and height as two
// bytes each. Registering a buffer keeps it and writes the same 4-byte size header into it. Device
// count and select return 1, and every other code returns 0.
int32_t FakeSensorLibrary::DefaultSetMode(int32_t code, void* p1, void* p2) {
    auto* first = static_cast<int32_t*>(p1);
    switch (code) {
        case HSM_ModelOrTranslate:
            if (first != nullptr && *first == HSX_TranslateHt420) {
                auto* value = static_cast<int32_t*>(p2);
                *value = DefaultTranslate(*value);
            }
            return 0;
        case HSM_Version: std::memcpy(p2, &versionWord, 2); return 0;
        case HSM_Image:
            if (*first == HSI_QuerySize) {
                auto* size = static_cast<uint8_t*>(p2);
                std::memcpy(size, &imageWidth, 2);
                std::memcpy(size + 2, &imageHeight, 2);
            } else if (*first == HSI_RegisterCaptureBuffer) {
                captureBuffer = static_cast<uint8_t*>(p2);
                std::memcpy(captureBuffer, &imageWidth, 2);
                std::memcpy(captureBuffer + 2, &imageHeight, 2);
            }
            return 0;
        case HSM_EnrollType: *first = enrollType; return 0;
        case HSM_DeviceCount: *first = deviceCount; return 1;
        case HSM_SelectDevice: return 1;
        case HSM_MatchScore: *first = matchScore; return 0;
        case HSM_MinutiaCount: *first = minutia; return 0;
        case HSM_SwipeVerdict: *first = swipeVerdict; return 0;
        case HSM_FrameRate: *first = frameRate; return 0;
        default: return 0;
    }
}

// When a buffer is registered, the pixels follow its 4-byte header, so a 254 by 356 image fills
// 90424 bytes after it. The features are always bytes 1 to 100 with length 100.
int32_t FakeSensorLibrary::DefaultCapture(uint8_t* features, int32_t* featureLength) {
    if (captureBuffer != nullptr) {
        const std::size_t n = std::size_t(imageWidth) * imageHeight;
        for (std::size_t i = 0; i < n; ++i) captureBuffer[4 + i] = pixelPattern(i);
    }
    for (int i = 0; i < 100; ++i) features[i] = uint8_t(i + 1);
    *featureLength = 100;
    return 0;
}

// info is zeroed first and each copy stops one byte short, so names stay NUL-terminated and longer
// ones are cut.
HalvardDeviceInfo Device(int32_t index, int32_t canCapture, const char* name, const char* driver) {
    HalvardDeviceInfo info{};
    info.index = index;
    info.can_capture = canCapture;
    std::strncpy(info.name, name, sizeof info.name - 1);
    std::strncpy(info.driver, driver, sizeof info.driver - 1);
    return info;
}

}  // namespace testing_support
