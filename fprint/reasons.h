// Failure codes as every sensor module reports them (the reasons are named in
// the module interface header), and the short text the module gives for a
// reason when the reader said nothing more.
#pragma once

#include <cstdint>
#include <string_view>

#include "sensor_module_abi.h"

namespace halvard::fprint {

inline int32_t Fail(int32_t reason) { return halvard_failure_code(reason); }

inline std::string_view ReasonText(int32_t reason) {
    switch (reason) {
    case HSR_AccessDenied: return "no permission to open the reader";
    case HSR_InvalidParameter: return "a parameter of the call is invalid";
    case HSR_NotImplemented: return "libfprint readers cannot do this";
    case HSR_InsufficientBuffer: return "the buffer is too small";
    case HSR_Busy: return "the reader is busy with another capture";
    case HSR_NoDevice: return "no fingerprint reader that can capture images";
    case HSR_Timeout: return "no finger was read before the time-out";
    case HSR_Aborted: return "the capture was aborted";
    case HSR_CaptureFailed: return "the capture failed";
    case HSR_InvalidFeatures: return "the features or the template are damaged";
    case HSR_IdentifyNotBegun: return "identification was not begun";
    case HSR_TooFewMinutiae: return "too few minutiae to match";
    case HSR_EnrollNoAgreement: return "the three captures do not agree";
    case HSR_EnrollFirstOdd: return "the first capture does not fit the others";
    case HSR_EnrollSecondOdd: return "the second capture does not fit the others";
    case HSR_EnrollThirdOdd: return "the third capture does not fit the others";
    case HSR_GeneralFailure: return "the reader call failed";
    default: return "the reader call failed";
    }
}

}  // namespace halvard::fprint
