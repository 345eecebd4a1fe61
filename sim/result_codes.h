// Result codes of the simulated sensor library.
//
// A failing integer call returns a negative value whose low 14 bits carry the
// reason; byte-result calls return a non-1 byte and leave the same negative
// value as the calling thread's last failure code.
#pragma once

#include <cstdint>

namespace halvard::sim {

enum class Reason : int32_t {
    None = 0,
    GeneralFailure = 31,       // default reason of an injected failure
    InvalidParameter = 87,
    NotImplemented = 120,
    InsufficientBuffer = 122,
    Busy = 170,                // the sensor is navigating or already capturing
    PbaStoreFull = 1024,
    PbaNotFound = 1025,
    PbaDisabled = 1026,
    PbaLogonFailed = 1027,
    PbaStoreEmpty = 1028,
    NoDevice = 1167,
    Aborted = 1235,
    Timeout = 1460,
    CaptureFailed = 1537,
    InvalidFeatures = 1538,
    IdentifyNotBegun = 1539,
    NoMatch = 1540,
    TooFewMinutiae = 1541,
    EnrollNoAgreement = 1543,  // enrollment: the captures do not agree
    EnrollFirstOdd = 1544,     // enrollment: the first capture does not fit the others
    EnrollSecondOdd = 1545,    // enrollment: the second capture does not fit the others
    EnrollThirdOdd = 1546,     // enrollment: the third capture does not fit the others
};

// Bits above the reason: sign bit plus a facility tag, so that a failure is
// always negative and never collides with a plain small negative number.
inline constexpr uint32_t kFailureTag = 0xA0070000u;
inline constexpr uint32_t kReasonMask = 0x3FFFu;

constexpr int32_t FailureCode(int32_t reason) {
    return static_cast<int32_t>(kFailureTag | (static_cast<uint32_t>(reason) & kReasonMask));
}
constexpr int32_t FailureCode(Reason reason) { return FailureCode(static_cast<int32_t>(reason)); }

constexpr int32_t ReasonOf(int32_t code) { return static_cast<int32_t>(static_cast<uint32_t>(code) & kReasonMask); }

// The HT420 rendering of a raw result: 1 success, 0 time-out, -301 not
// implemented, -111..-114 the enrollment reasons, otherwise minus the reason.
constexpr int32_t TranslateForHt420(int32_t raw) {
    if (raw >= 0) return 1;
    const int32_t reason = ReasonOf(raw);
    switch (static_cast<Reason>(reason)) {
    case Reason::Timeout: return 0;
    case Reason::NotImplemented: return -301;
    case Reason::EnrollNoAgreement: return -111;
    case Reason::EnrollFirstOdd: return -112;
    case Reason::EnrollSecondOdd: return -113;
    case Reason::EnrollThirdOdd: return -114;
    default: break;
    }
    return reason == 0 ? -1 : -reason;
}

// The byte a failing byte-result call returns (the HT420 page shows it signed).
constexpr uint8_t FailureByte(int32_t reason) {
    switch (static_cast<Reason>(reason)) {
    case Reason::PbaDisabled: return 0x00;
    case Reason::PbaNotFound: return 0xFE;       // -2
    case Reason::PbaStoreFull: return 0xFD;      // -3
    case Reason::InvalidParameter:
    case Reason::InvalidFeatures: return 0xFC;   // -4
    case Reason::NoDevice: return 0xFB;          // -5
    case Reason::PbaLogonFailed: return 0xFA;    // -6
    case Reason::PbaStoreEmpty: return 0xF9;     // -7
    default: return 0xFF;                        // -1
    }
}

}  // namespace halvard::sim
