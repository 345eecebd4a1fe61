// How a page judges and reports library results.
//
// KV560 and Attunement pages: an integer result below 0 fails and is shown as
// "0x%08X(%d)" with the raw result and its translation; a failed byte result
// shows the thread's last failure code the same way.
// HT420 page: an integer result is translated first and must be 1; failures
// show the translated value in decimal; a failed byte result shows the byte
// itself, sign-extended.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/sensor_library.h"

namespace sdk {

enum class ResultConvention {
    Signed,      // KV560, Attunement
    Translated,  // HT420
};

// The reason number in the low 14 bits of a negative result or failure code.
constexpr int32_t ReasonOf(int32_t code) { return static_cast<int32_t>(static_cast<uint32_t>(code) & HALVARD_REASON_MASK); }

struct Outcome {
    bool ok = false;
    std::string code;    // the failure code as the page shows it; empty on success
    int32_t reason = 0;  // Signed: low 14 bits of the code; Translated: the translated value
    std::string failureText;  // the module's words for a failure; empty when it gave none
};

// A byte result with the failure code (and text) the library left for the
// calling thread, read right after the call.
struct ByteResult {
    uint8_t value = 0;
    int32_t lastError = 0;
    std::string failureText;
};

// The module's words for an integer result that failed (negative), empty for
// any other. Call it on the calling thread right after the call, before any
// other library call (a translation too) can replace the text.
inline std::string FailureTextOf(const SensorLibrary& library, int32_t result) {
    return result < 0 ? library.LastErrorText() : std::string();
}

class ResultRules {
public:
    ResultRules(ResultConvention convention, const SensorLibrary& library)
        : convention_(convention), library_(library) {}

    ResultConvention Convention() const { return convention_; }

    // Whether an integer result succeeds, without rendering a failure code: a
    // result that fails costs no more library calls than one that succeeds.
    bool Succeeded(int32_t result) const;
    // An integer result; translates it at most once. Call it right after the
    // call that returned the result, on the same thread: a failure picks up
    // the module's text before the translation could replace it.
    Outcome Judge(int32_t result) const;
    // A byte result: succeeds on exactly 1.
    Outcome Judge(ByteResult result) const;
    // "0x%08X(%d)" with the code and its translation.
    std::string HexCode(int32_t code) const;

private:
    ResultConvention convention_;
    const SensorLibrary& library_;
};

// Calls a byte-result entry point and picks up the thread's failure code (and
// the module's text for a failure) at once.
template <typename Call> ByteResult CallByte(const SensorLibrary& library, Call&& call) {
    ByteResult r;
    r.value = call();
    r.lastError = library.GetLastError();
    if (r.value != HSB_Success) r.failureText = library.LastErrorText();
    return r;
}

}  // namespace sdk
