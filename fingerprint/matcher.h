// The minutiae matcher: two feature sets compared into a score and a
// decision, and captures merged into templates.
//
// 1. Local structure: each minutia's edges to its nearest neighbours
//    (minutia_graph.h); edges alike in both prints vote for the pairs of
//    minutiae they join, which says which minutiae have alike neighbourhoods.
// 2. Consolidation: from the few best-voted pairs, a pairing grows along
//    alike edges across the print and is completed where its pairs put the
//    minutiae left over (pairing.h); pairs that agree with fewer than three
//    others are dropped.
// 3. Worth: the pairs weighed by how closely they agree with their
//    neighbours, set against the minutiae both sides show in the area they
//    share, and against how well the two ridge flows agree (match_score.h).
// The best of the roots' pairings is the answer. Either set may be the probe:
// the answer is the same.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "feature_set.h"
#include "image_size.h"
#include "match_score.h"
#include "minutia_graph.h"
#include "orientation_field.h"
#include "pairing.h"
#include "seen_area.h"

namespace halvard::fingerprint {

inline constexpr int kAcceptScore = 20;       // score at which two sets match
inline constexpr int kMinPairedMinutiae = 9;  // a capture with fewer minutiae cannot be identified

struct MatchResult {
    int score = 0;   // 0..100
    double exactScore = 0;  // the same before rounding down (evaluations rank comparisons by it)
    int paired = 0;
    bool matched = false;
    RigidMotion alignment;  // lays the probe on the reference
    MinutiaPairs pairs;     // (probe index, reference index)
    double raw = 0;         // the score before calibration
    int grown = 0;          // pairs of the largest pairing grown from a root (before completion)
};

// A feature set made ready for comparisons: decoded, its graph and hull built,
// and with `indexed` its edges hashed. Of two sets compared, one needs the
// hash: Identify prepares its probe with it once for every record, and each
// record without.
class PreparedFeatures {
public:
    PreparedFeatures(FeatureSet set, bool indexed);
    const FeatureSet& Set() const { return set_; }
    const MinutiaGraph& Graph() const { return graph_; }
    const SeenArea& Area() const { return area_; }

private:
    FeatureSet set_;
    MinutiaGraph graph_;
    SeenArea area_;
};

// Either set may carry the hash (one of them should: without, the probe is
// prepared again with it).
MatchResult MatchPrepared(const PreparedFeatures& probe, const PreparedFeatures& reference);
MatchResult MatchFeatures(const FeatureSet& probe, const FeatureSet& reference);

// The same for two feature buffers (the 500-byte layout); nullopt when either
// does not hold a valid feature set.
std::optional<MatchResult> MatchFeatureBuffers(std::span<const uint8_t> probe, std::span<const uint8_t> reference);

// Merges `additions` into `base` (a capture or template), each laid on it by
// comparing the two, whatever the comparison's decision: the caller has judged
// that they show one finger. Minutiae seen again gain support; the result
// keeps the best supported ones first, then those each capture adds beyond the
// others, and the base's ridge flow grown by what the additions show beyond it.
FeatureSet MergeAligned(const FeatureSet& base, const std::vector<const FeatureSet*>& additions);

// The same where each addition must match the base; nullopt when one does not.
std::optional<FeatureSet> MergeIntoTemplate(const FeatureSet& base, const std::vector<const FeatureSet*>& additions);

}  // namespace halvard::fingerprint
