#include "enrollment.h"

#include <algorithm>

#include "matcher.h"

namespace halvard::fingerprint {

EnrollOutcome CreateEnrollmentTemplate(const std::array<std::span<const uint8_t>, 3>& slots, EnrollType type, ImageSize frame) {
    std::array<std::optional<FeatureSet>, 3> sets;
    for (size_t i = 0; i < 3; ++i) {
        sets[i] = DecodeFeatures(slots[i].first(std::min<size_t>(slots[i].size(), kEnrollSlotBytes)));
        if (sets[i] && static_cast<int>(sets[i]->minutiae.size()) < kMinEnrollMinutiae) sets[i].reset();
    }
    auto agree = [&](size_t i, size_t j) -> int {  // pair score, -1 when they do not match
        if (!sets[i] || !sets[j]) return -1;
        const MatchResult r = MatchFeatures(*sets[i], *sets[j], frame);
        return r.matched ? r.score : -1;
    };
    EnrollOutcome out;
    out.refusal = EnrollRefusal::NoAgreement;
    if (type == EnrollType::TwoCaptures) {
        if (agree(0, 1) >= 0) out.templ = MergeIntoTemplate(*sets[0], {&*sets[1]}, frame);
    } else {
        const std::array<int, 3> pair = {agree(0, 1), agree(0, 2), agree(1, 2)};
        const int agreeing = (pair[0] >= 0) + (pair[1] >= 0) + (pair[2] >= 0);
        if (agreeing >= 2) {
            // Two captures that each agree with a third are that finger too,
            // even where they overlap too little to agree with each other
            // (two placements off to either side). The one that agrees with
            // both is the base: the merge aligns each capture with it.
            const size_t base = pair[0] >= 0 && pair[1] >= 0 ? 0 : pair[0] >= 0 ? 1 : 2;
            const size_t first = base == 0 ? 1 : 0, second = base == 2 ? 1 : 2;
            out.templ = MergeIntoTemplate(*sets[base], {&*sets[first], &*sets[second]}, frame);
        } else if (pair[0] >= 0 || pair[1] >= 0 || pair[2] >= 0) {
            // The odd capture is the one with the weakest agreement with the others.
            const std::array<int, 3> standing = {pair[0] + pair[1], pair[0] + pair[2], pair[1] + pair[2]};
            const auto odd = static_cast<int>(std::min_element(standing.begin(), standing.end()) - standing.begin());
            if (type == EnrollType::Rolling)
                out.refusal = odd == 0 ? EnrollRefusal::NoAgreement : EnrollRefusal::FirstOdd;  // it can only drop the oldest
            else
                out.refusal = odd == 0 ? EnrollRefusal::FirstOdd : odd == 1 ? EnrollRefusal::SecondOdd : EnrollRefusal::ThirdOdd;
        } else if (type == EnrollType::Rolling) {
            out.refusal = EnrollRefusal::FirstOdd;  // nothing agrees: start over
        }
    }
    if (out.templ) out.refusal = EnrollRefusal::None;
    return out;
}

}  // namespace halvard::fingerprint
