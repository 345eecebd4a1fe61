// Result codes of the simulated sensor library.
//
// A failing integer call returns a negative value whose low 14 bits carry the
// reason; byte-result calls return a non-1 byte and leave the same negative
// value as the calling thread's last failure code.
#pragma once

#include <cstdint>
#include <string_view>

#include "sensor_module_abi.h"

namespace halvard::sim {

// The interface header's reasons as a scoped type.
enum class Reason : int32_t {
    None = HSR_None,
    GeneralFailure = HSR_GeneralFailure,
    InvalidParameter = HSR_InvalidParameter,
    NotImplemented = HSR_NotImplemented,
    InsufficientBuffer = HSR_InsufficientBuffer,
    Busy = HSR_Busy,
    PbaStoreFull = HSR_PbaStoreFull,
    PbaNotFound = HSR_PbaNotFound,
    PbaDisabled = HSR_PbaDisabled,
    PbaLogonFailed = HSR_PbaLogonFailed,
    PbaStoreEmpty = HSR_PbaStoreEmpty,
    NoDevice = HSR_NoDevice,
    Aborted = HSR_Aborted,
    Timeout = HSR_Timeout,
    CaptureFailed = HSR_CaptureFailed,
    InvalidFeatures = HSR_InvalidFeatures,
    IdentifyNotBegun = HSR_IdentifyNotBegun,
    NoMatch = HSR_NoMatch,
    TooFewMinutiae = HSR_TooFewMinutiae,
    EnrollNoAgreement = HSR_EnrollNoAgreement,
    EnrollFirstOdd = HSR_EnrollFirstOdd,
    EnrollSecondOdd = HSR_EnrollSecondOdd,
    EnrollThirdOdd = HSR_EnrollThirdOdd,
};

// Bits above the reason: sign bit plus a facility tag, so that a failure is
// always negative and never collides with a plain small negative number.
inline constexpr uint32_t kFailureTag = HALVARD_FAILURE_TAG;
inline constexpr uint32_t kReasonMask = HALVARD_REASON_MASK;

constexpr int32_t FailureCode(int32_t reason) {
    return static_cast<int32_t>(kFailureTag | (static_cast<uint32_t>(reason) & kReasonMask));
}
constexpr int32_t FailureCode(Reason reason) { return FailureCode(static_cast<int32_t>(reason)); }

constexpr int32_t ReasonOf(int32_t code) { return static_cast<int32_t>(static_cast<uint32_t>(code) & kReasonMask); }

// What a reason means, in words.
constexpr std::string_view ReasonText(int32_t reason) {
    switch (static_cast<Reason>(reason)) {
    case Reason::None: return "no reason given";
    case Reason::GeneralFailure: return "general failure";
    case Reason::InvalidParameter: return "invalid parameter";
    case Reason::NotImplemented: return "not implemented";
    case Reason::InsufficientBuffer: return "buffer too small";
    case Reason::Busy: return "the sensor is busy";
    case Reason::PbaStoreFull: return "the PBA store is full";
    case Reason::PbaNotFound: return "no such PBA record";
    case Reason::PbaDisabled: return "PBA is off";
    case Reason::PbaLogonFailed: return "PBA logon failed";
    case Reason::PbaStoreEmpty: return "the PBA store is empty";
    case Reason::NoDevice: return "no device";
    case Reason::Aborted: return "aborted";
    case Reason::Timeout: return "time-out";
    case Reason::CaptureFailed: return "capture failed";
    case Reason::InvalidFeatures: return "invalid feature data";
    case Reason::IdentifyNotBegun: return "no identification begun";
    case Reason::NoMatch: return "no match";
    case Reason::TooFewMinutiae: return "too few minutiae";
    case Reason::EnrollNoAgreement: return "the enrollment captures do not agree";
    case Reason::EnrollFirstOdd: return "the first enrollment capture does not fit";
    case Reason::EnrollSecondOdd: return "the second enrollment capture does not fit";
    case Reason::EnrollThirdOdd: return "the third enrollment capture does not fit";
    }
    return "unknown reason";
}

// The byte a failing byte-result call returns (the HT420 page shows it signed).
constexpr uint8_t FailureByte(int32_t reason) {
    switch (static_cast<Reason>(reason)) {
    case Reason::PbaDisabled: return HSB_PbaDisabled;
    case Reason::PbaNotFound: return HSB_NotFound;
    case Reason::PbaStoreFull: return HSB_StoreFull;
    case Reason::InvalidParameter:
    case Reason::InvalidFeatures: return HSB_InvalidParameter;
    case Reason::NoDevice: return HSB_NoDevice;
    case Reason::PbaLogonFailed: return HSB_LogonFailed;
    case Reason::PbaStoreEmpty: return HSB_StoreEmpty;
    default: return HSB_Other;
    }
}

}  // namespace halvard::sim
