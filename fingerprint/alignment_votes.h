// Where two minutiae sets may lie on each other: a Hough vote over (rotation,
// translation). Every pair of minutiae with compatible directions votes for
// the rotations near its direction difference and the translation that then
// puts the one on the other. The few best distinct cells are candidates; the
// matcher refines each and keeps the one that pairs best. A single peak is
// not enough on real prints: a turned or stretched print spreads its votes
// over neighbouring cells, and a chance cell can outvote it by one.
#pragma once

#include <span>
#include <vector>

#include "centred_minutia.h"

namespace halvard::fingerprint {

// Maps a probe point into the reference frame: q = R(rotation) * p + (tx, ty),
// both centred.
struct CandidateAlignment {
    float rotation = 0, tx = 0, ty = 0;
    int votes = 0;
};

// Only this many minutiae of each side vote (the first ones: a feature set
// lists its best minutiae first). A dense print has up to 82; the best 32
// find the alignment as well and bound the cost, which grows with the
// product of the two counts.
inline constexpr int kVotingMinutiae = 32;
inline constexpr int kMaxCandidates = 3;

// Up to kMaxCandidates distinct cells, most votes first; none when no cell
// gathers three votes.
std::vector<CandidateAlignment> VoteAlignments(std::span<const CentredMinutia> probe, std::span<const CentredMinutia> reference);

}  // namespace halvard::fingerprint
