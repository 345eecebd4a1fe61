// Two arbitrary feature buffers: decoded as a module reads them, compared
// both ways round (the answer must not depend on which is the probe), merged
// into a template and written back, and three of them offered to enrollment.
// Nothing a buffer holds may crash, hang or read out of bounds.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "enrollment.h"
#include "feature_set.h"
#include "matcher.h"

using namespace halvard::fingerprint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two halves of the input, each read as a feature buffer (what a page hands
    // a module: 500 bytes, here any length).
    const size_t half = size / 2;
    const std::span<const uint8_t> a(data, half), b(data + half, size - half);
    const auto first = DecodeFeatures(a);
    const auto second = DecodeFeatures(b);
    if (first && second) {
        const MatchResult ab = MatchFeatures(*first, *second);
        const MatchResult ba = MatchFeatures(*second, *first);
        if (ab.score != ba.score || ab.matched != ba.matched || ab.score < 0 || ab.score > 100) std::abort();
        const FeatureSet merged = MergeAligned(*first, {&*second});
        std::array<uint8_t, kFeatureBufferBytes> out{};
        const int used = EncodeFeatures(merged, out);
        if (used < kFeatureHeaderBytes || used > kFeatureBufferBytes || !DecodeFeatures(out)) std::abort();
    }
    // Enrollment reads each slot up to 512 bytes.
    std::array<std::array<uint8_t, kEnrollSlotBytes>, 3> slots{};
    for (size_t i = 0; i < 3; ++i) std::memcpy(slots[i].data(), data + std::min(size, i * size / 3), std::min<size_t>(kEnrollSlotBytes, size - std::min(size, i * size / 3)));
    const std::array<std::span<const uint8_t>, 3> spans = {slots[0], slots[1], slots[2]};
    for (const EnrollType type : {EnrollType::Rolling, EnrollType::ThreeCaptures, EnrollType::TwoCaptures}) {
        const EnrollOutcome outcome = CreateEnrollmentTemplate(spans, type);
        if (outcome.templ.has_value() != (outcome.refusal == EnrollRefusal::None)) std::abort();
    }
    return 0;
}
