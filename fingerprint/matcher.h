// Pose-tolerant minutiae matcher and template merging.
//
// Alignment: a Hough vote over (rotation, translation) from every pair of
// minutiae with compatible directions gives a few candidate alignments; each
// is refined by least squares (rotation, translation and a small change of
// size) on a one-to-one pairing with position and direction tolerances, and
// the best is kept. The score is 100 * w^2 / (np * nt): w the paired minutiae,
// each weighted by how closely it agrees in place and direction (relative to
// a genuine pair's mean weight); np and nt the minutiae of each side that lie
// where the other side was seen (inside the hull of its minutiae), each
// counted between 25 (or all there are) and 60. Either set may be the probe:
// the answer is the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "feature_set.h"
#include "image_size.h"

namespace halvard::fingerprint {

inline constexpr int kAcceptScore = 20;      // score at which two sets match
inline constexpr int kMinPairedMinutiae = 9; // and at least this many pairs

// Maps a probe point into the template frame:
// t = scale * R(rotation) * (p - c) + c + (tx, ty), c the centre of the capture frame.
struct Alignment {
    float rotation = 0, tx = 0, ty = 0, scale = 1;
};

struct MatchResult {
    int score = 0;   // 0..100
    int paired = 0;
    bool matched = false;
    Alignment alignment;
    std::vector<std::pair<int, int>> pairs;  // (probe index, template index)
};

// frame: the frame both sets' minutiae are in (a capture covers all of it).
MatchResult MatchFeatures(const FeatureSet& probe, const FeatureSet& reference, ImageSize frame);

// The same for two feature buffers (the 500-byte layout); nullopt when either
// does not hold a valid feature set.
std::optional<MatchResult> MatchFeatureBuffers(std::span<const uint8_t> probe, std::span<const uint8_t> reference, ImageSize frame);

// Merges `addition` into `base` (a capture or template) after aligning it;
// nullopt when the two cannot be aligned. Minutiae seen in both gain support;
// the result keeps the best supported ones, at most kMaxMinutiae.
std::optional<FeatureSet> MergeIntoTemplate(const FeatureSet& base, const std::vector<const FeatureSet*>& additions, ImageSize frame);

}  // namespace halvard::fingerprint
