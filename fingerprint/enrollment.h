// Enrollment: three captures of one finger merged into one template, or the
// reason they were refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "feature_set.h"
#include "image_size.h"
#include "matcher.h"

namespace halvard::fingerprint {

// How an enrollment treats its captures (the sensor's enrollment type).
enum class EnrollType : int32_t {
    Rolling = 22,        // a capture that does not fit: the oldest is dropped, start over otherwise
    ThreeCaptures = 23,  // all three agree (two may agree through the third), or two match clearly and the
                         // third is left out; otherwise the odd one is named
    TwoCaptures = 24,    // the first two must agree; the third slot repeats the second
};

// Why captures were refused.
enum class EnrollRefusal : int32_t {
    None = 0,
    NoAgreement,  // no two agree (type 24: the two do not)
    FirstOdd,     // the first capture does not fit the others
    SecondOdd,
    ThirdOdd,
};

// A capture needs this many minutiae to take part.
inline constexpr int kMinEnrollMinutiae = 12;
// Two captures of an enrollment agree when their comparison pairs at least
// kLeastAgreeingPairs minutiae and scores at least kAgreementScore: lower
// than a match's, since the engineer presents one finger three times; what
// is asked is whether the captures overlap enough to lay them on each other.
// (About one comparison of two different fingers' prints in 200 scores as
// much.)
inline constexpr int kLeastAgreeingPairs = 7;
inline constexpr int kAgreementScore = 6;
bool CapturesAgree(const MatchResult& result);

struct EnrollOutcome {
    std::optional<FeatureSet> templ;  // the merged template when accepted
    EnrollRefusal refusal = EnrollRefusal::None;
};

// Merges the three slots (feature buffers, each read up to kEnrollSlotBytes)
// into a template. A slot that is not a feature set, or has too few minutiae,
// never agrees with another one.
EnrollOutcome CreateEnrollmentTemplate(const std::array<std::span<const uint8_t>, 3>& slots, EnrollType type);

}  // namespace halvard::fingerprint
