/*
 * Builds the graph the matcher votes with. Each minutia is joined to its nearest neighbours within
 * the shortest and longest edge bounds. Each edge is stored as its length plus both minutiae's
 * directions measured from the edge, so edges do not change when the whole print is turned or
 * shifted. Stars live in flat arrays with begin offsets per minutia. Hashed edges are quantised
 * into vote edges, and with indexing these are filed into angle cells for lookup.
 */
#include "minutia_graph.h"

#include <algorithm>
#include <tuple>
#include <cmath>

namespace halvard::fingerprint {
namespace {

constexpr float kLengthTolerance = kEdgeLengthTolerance;
constexpr float kLengthToleranceShare = kEdgeLengthToleranceShare;
constexpr float kAngleTolerance = kEdgeAngleTolerance;

}  // namespace

Edge MakeEdge(std::span<const GraphMinutia> minutiae, int from, int to) {
    const GraphMinutia& a = minutiae[static_cast<size_t>(from)];
    const GraphMinutia& b = minutiae[static_cast<size_t>(to)];
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Both angles are taken against the edge's own direction from a to b.
    const float angle = FastAtan2(dy, dx);
    return Edge{std::sqrt(dx * dx + dy * dy), Around(a.direction - angle), Around(b.direction - angle), static_cast<uint16_t>(from),
                static_cast<uint16_t>(to)};
}

float EdgeLikeness(const Edge& a, const Edge& b) {
    constexpr float kPerAngle = 1.0f / kAngleTolerance;
    // The length tolerance grows with the edges' mean length, so long edges may differ by more.
    const float tolerance = kLengthTolerance + kLengthToleranceShare * 0.5f * (a.length + b.length);
    const float dl = std::fabs(a.length - b.length);
    // Any of the three differences past its tolerance returns 0 at once.
    if (dl > tolerance) return 0;
    const float da = std::fabs(TurnOnce(a.fromAngle, b.fromAngle));
    if (da > kAngleTolerance) return 0;
    const float db = std::fabs(TurnOnce(a.toAngle, b.toAngle));
    if (db > kAngleTolerance) return 0;
    // Each factor falls linearly from 1 at exact agreement to 0 at the tolerance. Lengths half the
    // tolerance apart with equal angles give 0.5.
    return (1 - dl / tolerance) * (1 - da * kPerAngle) * (1 - db * kPerAngle);
}

MinutiaGraph::MinutiaGraph(const FeatureSet& set, bool indexed) {
    minutiae_.reserve(set.minutiae.size());
    // A template's minutia that only one capture showed may be spurious: it
    // counts less when the minutiae a print should show are counted.
    constexpr float kSeenOnce = 0.3f;
    for (const Minutia& m : set.minutiae)
        minutiae_.push_back({m.x, m.y, NormalizeDirection(m.direction), set.kind == FeatureKind::Template && m.weight < 2 ? kSeenOnce : 1.0f});
    const int n = Size();
    starBegin_.assign(static_cast<size_t>(n) + 1, 0);
    edges_.reserve(static_cast<size_t>(n) * kNeighbours);
    // The nearest neighbours of each minutia: the minutiae by height, searched
    // outwards from its own until the height alone puts them farther than the
    // farthest neighbour kept.
    std::vector<int> byHeight(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) byHeight[static_cast<size_t>(i)] = i;
    // Indices are sorted by y; the search below walks outwards from each minutia's rank in this
    // order.
    std::sort(byHeight.begin(), byHeight.end(), [&](int l, int r) { return minutiae_[static_cast<size_t>(l)].y < minutiae_[static_cast<size_t>(r)].y; });
    std::vector<std::pair<float, int>> near;  // a max-heap of the nearest found so far
    near.reserve(kNeighbours + 1);
    constexpr float kShortest2 = kShortestEdge * kShortestEdge, kLongest2 = kLongestEdge * kLongestEdge;
    std::vector<std::vector<std::pair<float, int>>> stars(static_cast<size_t>(n));
    for (int rank = 0; rank < n; ++rank) {
        const int i = byHeight[static_cast<size_t>(rank)];
        const GraphMinutia& a = minutiae_[static_cast<size_t>(i)];
        near.clear();
        // The reach starts at the longest allowed edge. Once kNeighbours are held it shrinks to
        // the farthest kept distance, which ends the search sooner.
        float reach2 = kLongest2;  // farthest a neighbour may still be
        const auto consider = [&](int j) {
            const float dx = minutiae_[static_cast<size_t>(j)].x - a.x, dy = minutiae_[static_cast<size_t>(j)].y - a.y;
            const float d2 = dx * dx + dy * dy;
            // Minutiae nearer than the shortest edge or beyond the current reach are not kept.
            if (d2 < kShortest2 || d2 > reach2) return;
            near.emplace_back(d2, j);
            std::push_heap(near.begin(), near.end());
            // The heap's front is the farthest kept minutia; it is popped when one too many are
            // held.
            if (near.size() > kNeighbours) {
                std::pop_heap(near.begin(), near.end());
                near.pop_back();
            }
            if (near.size() == kNeighbours) reach2 = near.front().first;
        };
        // The side with the smaller height gap is visited next; a side past its end counts as a
        // gap beyond the longest edge.
        for (int up = rank - 1, down = rank + 1; up >= 0 || down < n;) {
            const float upGap = up >= 0 ? a.y - minutiae_[static_cast<size_t>(byHeight[static_cast<size_t>(up)])].y : kLongestEdge + 1;
            const float downGap = down < n ? minutiae_[static_cast<size_t>(byHeight[static_cast<size_t>(down)])].y - a.y : kLongestEdge + 1;
            const float gap = std::min(upGap, downGap);
            // Once the squared height gap alone exceeds the reach, no further minutia on either
            // side can be nearer.
            if (gap * gap > reach2) break;
            consider(byHeight[static_cast<size_t>(upGap <= downGap ? up-- : down++)]);
        }
        // sort_heap leaves each star nearest first.
        std::sort_heap(near.begin(), near.end());
        stars[static_cast<size_t>(i)] = near;
    }
    for (int i = 0; i < n; ++i) {
        for (const auto& [d2, j] : stars[static_cast<size_t>(i)]) edges_.push_back(MakeEdge(minutiae_, i, j));
        // starBegin_[i] to starBegin_[i + 1] bounds minutia i's edges in edges_; vote edges use
        // the same scheme with voteBegin_.
        starBegin_[static_cast<size_t>(i) + 1] = static_cast<uint32_t>(edges_.size());
    }
    voteBegin_.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        for (const Edge& e : HashedStar(i)) voteEdges_.push_back(ToVoteEdge(e));
        voteBegin_[static_cast<size_t>(i) + 1] = static_cast<uint32_t>(voteEdges_.size());
    }
    byX_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) byX_[static_cast<size_t>(i)] = i;
    // Ties in x are broken by index, so the order is fixed.
    std::sort(byX_.begin(), byX_.end(), [&](int l, int r) {
        return std::pair(minutiae_[static_cast<size_t>(l)].x, l) < std::pair(minutiae_[static_cast<size_t>(r)].x, r);
    });
    if (indexed) BuildIndex();
}

void MinutiaGraph::BuildIndex() {
    // A counting sort of the hashed edges into their cells and the cells
    // around them, each cell then by length.
    constexpr int kCells = kAngleCells * kAngleCells;
    const auto forEachCell = [&](const VoteEdge& e, auto&& f) {
        const int a0 = AngleCell(e.fromAngle), b0 = AngleCell(e.toAngle);
        for (int da = -1; da <= 1; ++da)
            for (int db = -1; db <= 1; ++db) f(Cell((a0 + da + kAngleCells) % kAngleCells, (b0 + db + kAngleCells) % kAngleCells));
    };
    cellBegin_.assign(kCells + 1, 0);
    // Edges are counted per cell, then prefix sums turn the counts into begin offsets, and a
    // running cursor per cell fills them.
    for (const VoteEdge& e : voteEdges_) forEachCell(e, [&](int cell) { ++cellBegin_[static_cast<size_t>(cell) + 1]; });
    for (int c = 0; c < kCells; ++c) cellBegin_[static_cast<size_t>(c) + 1] += cellBegin_[static_cast<size_t>(c)];
    cellEdges_.resize(cellBegin_.back());
    std::vector<uint32_t> fill(cellBegin_.begin(), cellBegin_.end() - 1);
    for (const VoteEdge& e : voteEdges_) forEachCell(e, [&](int cell) { cellEdges_[fill[static_cast<size_t>(cell)]++] = e; });
    for (int c = 0; c < kCells; ++c)
        std::sort(cellEdges_.begin() + cellBegin_[static_cast<size_t>(c)], cellEdges_.begin() + cellBegin_[static_cast<size_t>(c) + 1],
                  [](const VoteEdge& l, const VoteEdge& r) { return std::tuple(l.length, l.from, l.to) < std::tuple(r.length, r.from, r.to); });
    cellLengths_.resize(cellEdges_.size());
    // The lengths are copied alone, in the same cell order as cellEdges_.
    for (size_t k = 0; k < cellEdges_.size(); ++k) cellLengths_[k] = cellEdges_[k].length;
}

std::span<const VoteEdge> MinutiaGraph::VoteStar(int i) const {
    // A slice of the flat vote-edge array, bounded by the begin offsets.
    return std::span<const VoteEdge>(voteEdges_).subspan(voteBegin_[static_cast<size_t>(i)], voteBegin_[static_cast<size_t>(i) + 1] - voteBegin_[static_cast<size_t>(i)]);
}

VoteEdge ToVoteEdge(const Edge& e) {
    constexpr float kSteps = 256.0f / kTwoPi;
    // There are 256 steps per full turn, and the mask wraps negatives: -π gives -128, masked to
    // 128, the same step as π.
    return VoteEdge{e.length, static_cast<uint8_t>(static_cast<int>(std::lround(e.fromAngle * kSteps)) & 0xFF),
                    static_cast<uint8_t>(static_cast<int>(std::lround(e.toAngle * kSteps)) & 0xFF), e.from, e.to};
}

std::span<const Edge> MinutiaGraph::Star(int i) const {
    return std::span<const Edge>(edges_).subspan(starBegin_[static_cast<size_t>(i)], starBegin_[static_cast<size_t>(i) + 1] - starBegin_[static_cast<size_t>(i)]);
}

}  // namespace halvard::fingerprint
