// The local structure of a feature set: each minutia's edges to its nearest
// neighbours, described by what does not change when the print is turned or
// moved (the edge's length and both minutiae's directions relative to it).
// Two impressions of a finger share many such edges even where the skin was
// stretched, since a stretch hardly changes a short edge; a hash of them finds
// the shared ones without trying every alignment.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fast_angle.h"
#include "feature_set.h"

namespace halvard::fingerprint {

// A minutia as the matcher holds it.
struct GraphMinutia {
    float x = 0, y = 0;
    float direction = 0;  // radians, [0, 2*pi)
    float presence = 1;   // how surely the print has it: a template's minutia seen once counts less
};

// The edge from minutia `from` to minutia `to`.
struct Edge {
    float length = 0;
    float fromAngle = 0;  // direction of `from` relative to the edge, [0, 2*pi)
    float toAngle = 0;    // direction of `to` relative to the edge, [0, 2*pi)
    uint16_t from = 0, to = 0;
};

Edge MakeEdge(std::span<const GraphMinutia> minutiae, int from, int to);

// An edge as the likeness vote compares it: its angles in 256 steps a turn,
// so that the comparisons are integer ones.
struct VoteEdge {
    float length = 0;
    uint8_t fromAngle = 0, toAngle = 0;
    uint16_t from = 0, to = 0;
};
VoteEdge ToVoteEdge(const Edge& e);

// EdgeLikeness for vote edges (the same tolerances, angles to the step).
inline float VoteLikeness(const VoteEdge& a, const VoteEdge& b);

// The tolerances of EdgeLikeness.
inline constexpr float kEdgeLengthTolerance = 8.0f;       // pixels
inline constexpr float kEdgeLengthToleranceShare = 0.09f; // of the edge's length
inline constexpr float kEdgeAngleTolerance = 20.0f * kDeg;
inline constexpr float kGrowthLengthReach = 7.0f;
inline constexpr float kGrowthLengthReachShare = 0.07f;

// How alike two edges are: 0 outside the tolerances, up to 1 for equal ones.
// Lengths may differ by a few pixels plus a share of the length (pressure
// stretches skin), directions by a fixed angle.
float EdgeLikeness(const Edge& a, const Edge& b);

// Calls f(edge) for the edges of `star` (shortest first) whose lengths lie
// within the pairing's growth reach of `e`'s: stricter than the vote's
// tolerance, since a pairing grown along a chance edge goes astray.
template <typename F>
void ForEachOfLikeLength(const Edge& e, std::span<const Edge> star, F&& f) {
    const float reach = kGrowthLengthReach + kGrowthLengthReachShare * e.length;
    auto it = std::lower_bound(star.begin(), star.end(), e.length - reach, [](const Edge& s, float l) { return s.length < l; });
    for (; it != star.end() && it->length <= e.length + reach; ++it) f(*it);
}

class MinutiaGraph {
public:
    static constexpr size_t kNeighbours = 12;
    // Only the edges to this many nearest neighbours are hashed: they find
    // the alike neighbourhoods as well, and the likeness votes cost less.
    static constexpr size_t kHashedNeighbours = 12;
    static constexpr float kShortestEdge = 8.0f;   // closer minutiae say little about each other
    static constexpr float kLongestEdge = 200.0f;

    // `indexed`: whether to build the hash that ForEachCandidate looks in.
    MinutiaGraph(const FeatureSet& set, bool indexed);

    std::span<const GraphMinutia> Minutiae() const { return minutiae_; }
    int Size() const { return static_cast<int>(minutiae_.size()); }
    // The edges from minutia i to its nearest neighbours, shortest first.
    std::span<const Edge> Star(int i) const;
    std::span<const Edge> Edges() const { return edges_; }
    // The minutiae's indices from left to right.
    std::span<const int> ByX() const { return byX_; }

    bool Indexed() const { return !cellBegin_.empty(); }
    // The edges of minutia i that take part in the likeness vote.
    std::span<const Edge> HashedStar(int i) const { const auto s = Star(i); return s.first(std::min(s.size(), kHashedNeighbours)); }
    // The hashed edges of minutia i as the vote compares them.
    std::span<const VoteEdge> VoteStar(int i) const;
    // Calls f(edge) for every hashed edge of this graph that may be like `e`
    // (a superset of those VoteLikeness accepts). Needs the index.
    template <typename F>
    void ForEachCandidate(const VoteEdge& e, F&& f) const;

private:
    static int Cell(int fromAngle, int toAngle);
    void BuildIndex();

    std::vector<GraphMinutia> minutiae_;
    std::vector<int> byX_;
    std::vector<Edge> edges_;           // grouped by `from`
    std::vector<uint32_t> starBegin_;   // Size() + 1 offsets into edges_
    std::vector<VoteEdge> voteEdges_;    // the hashed edges, grouped by `from`
    std::vector<uint32_t> voteBegin_;    // Size() + 1 offsets into voteEdges_
    std::vector<uint32_t> cellBegin_;    // hash cells: offsets into cellEdges_
    std::vector<VoteEdge> cellEdges_;    // each cell's edges by length
    std::vector<float> cellLengths_;     // the lengths of cellEdges_
};

// The hash: cells by the two angles, each as wide as EdgeLikeness's
// tolerance, so that an edge's matches lie in its own cell or a neighbouring
// one along each axis. Each edge is filed in its own cell and the eight
// around it, so that a look-up reads one cell; within a cell, edges are
// sorted by length. Identify files its probe once for all records.
inline constexpr int kAngleCells = 18;
static_assert(kAngleCells * kEdgeAngleTolerance <= kTwoPi + 1e-4f);

inline int MinutiaGraph::Cell(int fromAngle, int toAngle) { return fromAngle * kAngleCells + toAngle; }

inline int AngleCell(uint8_t angle) { return angle * kAngleCells / 256; }

template <typename F>
void MinutiaGraph::ForEachCandidate(const VoteEdge& e, F&& f) const {
    // A little beyond the length tolerance, which takes the mean of the lengths.
    const float reach = 1.1f * (kEdgeLengthTolerance + kEdgeLengthToleranceShare * e.length);
    const size_t cell = static_cast<size_t>(Cell(AngleCell(e.fromAngle), AngleCell(e.toAngle)));
    const float* first = cellLengths_.data() + cellBegin_[cell];
    const float* last = cellLengths_.data() + cellBegin_[cell + 1];
    for (const float* it = std::lower_bound(first, last, e.length - reach); it != last && *it <= e.length + reach; ++it)
        f(cellEdges_[static_cast<size_t>(it - cellLengths_.data())]);
}

inline float VoteLikeness(const VoteEdge& a, const VoteEdge& b) {
    constexpr float kSteps = 256.0f / kTwoPi;
    constexpr int kAngleSteps = static_cast<int>(kEdgeAngleTolerance * kSteps);
    constexpr float kPerStep = 1.0f / (kEdgeAngleTolerance * kSteps);
    const float tolerance = kEdgeLengthTolerance + kEdgeLengthToleranceShare * 0.5f * (a.length + b.length);
    const float dl = std::fabs(a.length - b.length);
    if (dl > tolerance) return 0;
    const int da = std::abs(static_cast<int8_t>(static_cast<uint8_t>(a.fromAngle - b.fromAngle)));
    const int db = std::abs(static_cast<int8_t>(static_cast<uint8_t>(a.toAngle - b.toAngle)));
    if (da > kAngleSteps || db > kAngleSteps) return 0;
    return (1 - dl / tolerance) * (1 - static_cast<float>(da) * kPerStep) * (1 - static_cast<float>(db) * kPerStep);
}

}  // namespace halvard::fingerprint
