// The module's exported surface: the descriptor with its entry table, the
// per-thread last failure code, and the in-process control functions.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "control_commands.h"
#include "control_server.h"
#include "result_codes.h"
#include "sensor_module_abi.h"
#include "sensor_module_support.h"
#include "sim_control.h"
#include "simulator.h"

// Keeps the marked symbols in the shared object's dynamic symbol table, whatever default
// visibility the build uses.
#define HALVARD_EXPORT __attribute__((visibility("default")))

namespace halvard::sim {
namespace {

// Per-thread code of the last failure. Only ByteResult writes it, so it follows the byte-result
// entry points, and it is what the descriptor's last_error reports.
thread_local int32_t t_lastError = 0;
// Text of the calling thread's last failed call, empty after a success.
thread_local std::string t_lastErrorText;

// Declared ahead so that the Module constructor can take their addresses before their definitions
// below.
int32_t AttunementEstimateEntry(int32_t score, void* buffer, uint32_t* state, int32_t* aux, int32_t* advice);
int32_t AttunementLearnEntry(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength);

// sim is declared before server, so the server is built after the simulator it refers to and
// destroyed before it. Its destructor therefore stops the serving thread while the simulator still
// exists.
struct Module {
    Simulator sim;
    ControlServer server{sim};
    Module();
};

// A function-local static is built once, on first use, even with concurrent callers, so the
// environment is also applied only once.
Module& Get() {
    static Module module;
    return module;
}
Simulator& Sim() { return Get().sim; }

// The control socket is on by default; only "0" or "off" in HALVARD_SIM_CONTROL turn it off.
bool ControlSocketWanted() {
    const char* v = std::getenv("HALVARD_SIM_CONTROL");
    return !(v && (std::string_view(v) == "0" || std::string_view(v) == "off"));
}

// On success this clears t_lastError and returns 1. On failure it stores FailureCode of the reason
// for last_error and returns FailureByte of it, so callers get a byte result plus a separate code.
uint8_t ByteResult(ByteOutcome outcome) {
    if (outcome.reason == Reason::None) {
        t_lastError = 0;
        return 1;
    }
    const auto reason = static_cast<int32_t>(outcome.reason);
    t_lastError = FailureCode(reason);
    return FailureByte(reason);
}

int32_t LastError() { return t_lastError; }

// A success clears the text. A failure builds it from ReasonOf(code) as "simulated sensor: " plus
// ReasonText and the reason number.
void NoteResult(bool failed, int32_t code) {
    if (!failed) {
        t_lastErrorText.clear();
        return;
    }
    const int32_t reason = ReasonOf(code);
    t_lastErrorText = "simulated sensor: " + std::string(ReasonText(reason)) + " (reason " + std::to_string(reason) + ")";
}

// An entry point that also notes the text of its failure for last_error_text.
template <auto Fn> struct Tracked;
// Deduces the result and parameter types from the function pointer, so one template wraps every
// entry point with its own signature. Void entry points leave the text untouched. Byte results are
// checked against HSB_Success using the code ByteResult has just stored. Any other result counts
// as a failure when it is negative, and then the result itself is the code.
template <typename R, typename... A, R (*Fn)(A...)> struct Tracked<Fn> {
    static R Call(A... args) {
        if constexpr (std::is_void_v<R>) {
            Fn(args...);
        } else {
            const R result = Fn(args...);
            if constexpr (std::is_same_v<R, uint8_t>)
                NoteResult(result != HSB_Success, t_lastError);
            else
                NoteResult(result < 0, result);
            return result;
        }
    }
};

// The Attunement functions, handed out through their table, note their
// failure texts like every entry point.
Module::Module() {
    // The Attunement entries are installed first and the environment is applied next. Both finish
    // before Get returns, so HALVARD_SIM_* settings are in place before any entry call.
    sim.SetAttunementEntries(&Tracked<&AttunementLearnEntry>::Call, &Tracked<&AttunementEstimateEntry>::Call);
    ApplyEnvironment(sim);
}

int32_t LastErrorText(char* out, int32_t capacity) { return module::CopyText(t_lastErrorText, out, capacity); }

int32_t ListDevices(HalvardDeviceInfo* out, int32_t capacity) {
    // A null out gives an empty span and a negative capacity is clamped to zero, so the simulator
    // never sees a negative size.
    return Sim().ListDevices(out ? std::span<HalvardDeviceInfo>(out, static_cast<size_t>(std::max(capacity, 0))) : std::span<HalvardDeviceInfo>());
}

void Shutdown() { Sim().Shutdown(); }

int32_t SensorOpen() { return Sim().SensorOpen(); }
// The two leading buffers are ignored; only the features and their length are filled.
int32_t CaptureImage(uint8_t*, uint8_t*, uint8_t* features, int32_t* featureLength, int32_t timeoutMs) {
    return Sim().CaptureImage(features, featureLength, timeoutMs);
}
int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength) {
    return Sim().CreateEnrollTemplate(slots, features, featureLength);
}
int32_t IdentifyBegin(const uint8_t* probe) { return Sim().IdentifyBegin(probe); }
int32_t MatchTemplate(const uint8_t* tmpl) { return Sim().MatchTemplate(tmpl); }
void IdentifyEnd() { Sim().IdentifyEnd(); }
int32_t PbaLogonTest(int32_t mode) { return Sim().PbaLogonTest(mode); }
int32_t DevicePresent() { return Sim().DevicePresent(); }
void SensorAbort() { Sim().SensorAbort(); }
int32_t QRVHT330SetMode(int32_t code, void* p1, void* p2) { return Sim().SetMode(code, p1, p2); }
int32_t NavigationStart() { return Sim().NavigationStart(); }
int32_t NavigationStop() { return Sim().NavigationStop(); }
void NavigationSetCallback(HalvardNavigationCallback cb, void* context) { Sim().NavigationSetCallback(cb, context); }
void NavigationSetTouchCallback(HalvardTouchNavigationCallback cb, void* context) { Sim().NavigationSetTouchCallback(cb, context); }
// The unnamed int32 parameters in these wrappers are accepted and ignored.
uint8_t PbaStoreFinger(uint8_t* outId, int32_t, const uint8_t* tmpl) { return ByteResult(Sim().PbaStoreFinger(outId, tmpl)); }
uint8_t PbaReadFinger(uint8_t id, uint8_t* outByte, uint8_t* record) { return ByteResult(Sim().PbaReadFinger(id, outByte, record)); }
uint8_t PbaDeleteFinger(uint8_t id) { return ByteResult(Sim().PbaDeleteFinger(id)); }
uint8_t PbaGetFingerCount(uint8_t* count) { return ByteResult(Sim().PbaGetFingerCount(count)); }
uint8_t PbaListFingers(uint8_t* list) { return ByteResult(Sim().PbaListFingers(list)); }
uint8_t PbaFormat() { return ByteResult(Sim().PbaFormat()); }
uint8_t PbaLogonFinger(uint8_t* outId) { return ByteResult(Sim().PbaLogonFinger(outId)); }
// Enable and disable share one simulator call with a flag, and the template pair below does the
// same.
uint8_t PbaEnable() { return ByteResult(Sim().PbaEnable(true)); }
uint8_t PbaDisable() { return ByteResult(Sim().PbaEnable(false)); }
uint8_t PbaGetStatus() { return ByteResult(Sim().PbaGetStatus()); }
uint8_t PbaUpdateFinger(uint8_t id, int32_t, const uint8_t* tmpl) { return ByteResult(Sim().PbaUpdateFinger(id, tmpl)); }
uint8_t PbaStorePassword(uint8_t* outId, int32_t, const uint8_t* password) { return ByteResult(Sim().PbaStorePassword(outId, password)); }
uint8_t PbaUpdatePassword(uint8_t id, const uint8_t* password) { return ByteResult(Sim().PbaUpdatePassword(id, password)); }
uint8_t PbaDeletePassword(uint8_t id) { return ByteResult(Sim().PbaDeletePassword(id)); }
uint8_t PbaListPasswords(uint8_t* list) { return ByteResult(Sim().PbaListPasswords(list)); }
uint8_t PbaGetPasswordCount(uint8_t* count) { return ByteResult(Sim().PbaGetPasswordCount(count)); }
uint8_t PbaGetPassword(uint8_t id, uint8_t* password) { return ByteResult(Sim().PbaGetPassword(id, password)); }
uint8_t PbaGetDisabledTemplateCount(uint8_t* count) { return ByteResult(Sim().PbaGetDisabledTemplateCount(count)); }
uint8_t PbaEnableTemplate(uint8_t id, int32_t) { return ByteResult(Sim().PbaTemplateSwitch(id, true)); }
uint8_t PbaDisableTemplate(uint8_t id, int32_t) { return ByteResult(Sim().PbaTemplateSwitch(id, false)); }
void LedSet(int32_t on) { Sim().LedSet(on); }
uint8_t LedBlink(uint32_t period, uint32_t time, int32_t onAfter) { return ByteResult(Sim().LedBlink(period, time, onAfter)); }
int32_t IsLEDEnable(int32_t* enabled) { return Sim().IsLedEnable(enabled); }
uint8_t PbaGetSolutionType(int32_t* type) { return ByteResult(Sim().PbaGetSolutionType(type)); }

int32_t AttunementEstimateEntry(int32_t score, void* buffer, uint32_t* state, int32_t* aux, int32_t* advice) {
    return Sim().AttunementEstimate(score, buffer, state, aux, advice);
}
int32_t AttunementLearnEntry(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength) {
    return Sim().AttunementLearn(work2048, probe500, learnedLength);
}

// The fill macro names each entry point. Defining HALVARD_MODULE_ENTRY as the Tracked wrapper puts
// Tracked<&name>::Call in every slot, so every entry records its failure text, and each name used
// must be a function defined above.
module::EntryTable MakeEntries() {
    module::EntryTable table{};
#define HALVARD_MODULE_ENTRY(name) &Tracked<&name>::Call
    HALVARD_FILL_MODULE_ENTRY_TABLE(table);
#undef HALVARD_MODULE_ENTRY
    return table;
}

// kEntries is defined before kDescriptor in this file, so it is initialized first. The entries
// pointer therefore refers to a filled table with static lifetime.
const module::EntryTable kEntries = MakeEntries();
const HalvardSensorModule kDescriptor{
    .abi_version = HALVARD_SENSOR_ABI_VERSION,
    .entry_count = HSO_OrdinalLimit,
    .entries = kEntries.data(),
    .last_error = &LastError,
    .description = "simulated sensor",
    .list_devices = &ListDevices,
    .last_error_text = &LastErrorText,
    .shutdown = &Shutdown,
};

}  // namespace
}  // namespace halvard::sim

using halvard::sim::Get;
using halvard::sim::Module;
using halvard::sim::Sim;

extern "C" {

// Fetching the descriptor builds the module and, unless HALVARD_SIM_CONTROL disables it, starts
// the control socket. EnsureStarted does nothing after its first attempt, so later calls just
// return the descriptor.
HALVARD_EXPORT const HalvardSensorModule* halvard_sensor_module(void) {
    Module& module = Get();
    if (halvard::sim::ControlSocketWanted()) module.server.EnsureStarted();
    return &halvard::sim::kDescriptor;
}

HALVARD_EXPORT void halvard_sim_reset(void) { Sim().Reset(); }
HALVARD_EXPORT void halvard_sim_set_finger(int32_t finger) { Sim().SetFinger(finger); }
HALVARD_EXPORT void halvard_sim_set_placement_ms(int32_t ms) { Sim().SetPlacementMs(ms); }
HALVARD_EXPORT void halvard_sim_push_verdict(int32_t verdict) { Sim().PushVerdict(verdict); }
HALVARD_EXPORT void halvard_sim_inject_failure(int32_t ordinal, int32_t set_mode_code, int32_t reason, int32_t times) {
    Sim().InjectFailure(ordinal, set_mode_code, reason, times);
}
HALVARD_EXPORT void halvard_sim_inject_timeouts(int32_t times) { Sim().InjectTimeouts(times); }
HALVARD_EXPORT void halvard_sim_clear_injections(void) { Sim().ClearInjections(); }
HALVARD_EXPORT void halvard_sim_set_device_count(int32_t count) { Sim().SetDeviceCount(count); }
HALVARD_EXPORT void halvard_sim_set_enroll_type(int32_t type) { Sim().SetEnrollType(type); }
HALVARD_EXPORT void halvard_sim_set_led_query_implemented(int32_t on) { Sim().SetLedQueryImplemented(on != 0); }
HALVARD_EXPORT void halvard_sim_set_seed(uint64_t seed) { Sim().SetSeed(seed); }
HALVARD_EXPORT void halvard_sim_set_pba_enabled(int32_t on) { Sim().SetPbaEnabled(on != 0); }
HALVARD_EXPORT int32_t halvard_sim_led_on(void) { return Sim().LedOn() ? 1 : 0; }

// Runs one command in process. The reply is cut to reply_size - 1 bytes and zero-terminated; with
// size 3, "ok\n" becomes "ok". The return value comes from the full reply: 1 when it starts with
// "ok".
HALVARD_EXPORT int32_t halvard_sim_command(const char* line, char* reply, size_t reply_size) {
    const std::string out = line ? halvard::sim::ExecuteControlCommand(Sim(), line) : std::string("error: no command\n");
    if (reply && reply_size > 0) {
        const size_t n = std::min(out.size(), reply_size - 1);
        std::memcpy(reply, out.data(), n);
        reply[n] = '\0';
    }
    return out.rfind("ok", 0) == 0 ? 1 : 0;
}

// Starts the socket even when HALVARD_SIM_CONTROL has turned it off for halvard_sensor_module.
// path is filled like a command reply, and 1 means a socket path was obtained.
HALVARD_EXPORT int32_t halvard_sim_control_socket(char* path, size_t path_size) {
    const std::string p = Get().server.EnsureStarted();
    if (path && path_size > 0) {
        const size_t n = std::min(p.size(), path_size - 1);
        std::memcpy(path, p.data(), n);
        path[n] = '\0';
    }
    return p.empty() ? 0 : 1;
}

}  // extern "C"
