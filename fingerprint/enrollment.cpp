#include "enrollment.h"

#include <algorithm>

namespace halvard::fingerprint {
namespace {

// How two captures of an enrollment stand to each other.
struct Agreement {
    bool agree = false;  // they overlap enough to be laid on each other
    bool clear = false;  // they match as an identification would
    int score = -1;      // the comparison's score when they agree, else -1
};

Agreement Compare(const std::optional<FeatureSet>& a, const std::optional<FeatureSet>& b) {
    if (!a || !b) return {};
    const MatchResult r = MatchFeatures(*a, *b);
    Agreement out;
    out.agree = CapturesAgree(r);
    out.clear = r.matched;
    out.score = out.agree ? r.score : -1;
    return out;
}

}  // namespace

bool CapturesAgree(const MatchResult& result) { return result.score >= kAgreementScore && result.paired >= kLeastAgreeingPairs; }

EnrollOutcome CreateEnrollmentTemplate(const std::array<std::span<const uint8_t>, 3>& slots, EnrollType type) {
    std::array<std::optional<FeatureSet>, 3> sets;
    for (size_t i = 0; i < 3; ++i) {
        sets[i] = DecodeFeatures(slots[i].first(std::min<size_t>(slots[i].size(), kEnrollSlotBytes)));
        if (sets[i] && static_cast<int>(sets[i]->minutiae.size()) < kMinEnrollMinutiae) sets[i].reset();
    }
    EnrollOutcome out;
    out.refusal = EnrollRefusal::NoAgreement;
    if (type == EnrollType::TwoCaptures) {
        if (Compare(sets[0], sets[1]).agree) out.templ = MergeAligned(*sets[0], {&*sets[1]});
    } else {
        // Pairs (0, 1), (0, 2), (1, 2).
        const std::array<Agreement, 3> pair = {Compare(sets[0], sets[1]), Compare(sets[0], sets[2]), Compare(sets[1], sets[2])};
        const int agreeing = pair[0].agree + pair[1].agree + pair[2].agree;
        const auto clear = std::find_if(pair.begin(), pair.end(), [](const Agreement& a) { return a.clear; });
        if (agreeing >= 2) {
            // Two captures that each agree with a third are that finger too,
            // even where they overlap too little to agree with each other
            // (two placements off to either side). The one that agrees with
            // both is the base: the merge aligns each capture with it.
            const size_t base = pair[0].agree && pair[1].agree ? 0 : pair[0].agree ? 1 : 2;
            const size_t first = base == 0 ? 1 : 0, second = base == 2 ? 1 : 2;
            out.templ = MergeAligned(*sets[base], {&*sets[first], &*sets[second]});
        } else if (type == EnrollType::ThreeCaptures && clear != pair.end()) {
            // Two captures that match clearly are the finger; a third that
            // agrees with neither (another part of the finger, or a poor
            // capture) adds nothing and is left out.
            const auto which = clear - pair.begin();
            const size_t a = which == 2 ? 1 : 0, b = which == 0 ? 1 : 2;
            out.templ = MergeAligned(*sets[a], {&*sets[b]});
        } else if (agreeing == 1) {
            // The odd capture is the one outside the agreeing pair.
            const auto odd = pair[0].agree ? 2 : pair[1].agree ? 1 : 0;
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
