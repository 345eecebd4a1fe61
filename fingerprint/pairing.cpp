/*
 * Pairs the minutiae of a probe graph with those of a reference graph. Grow starts from a root
 * pair and spreads best-first along edges that look alike in both stars. Complete fits a rigid
 * motion to the pairs found and adds unpaired minutiae that land near an unpaired reference
 * minutia with a like direction. Supported keeps only pairs backed by enough alike edges to other
 * pairs. Both Grow and Complete rebuild the shared partner arrays through Mark, which keeps each
 * minutia in at most one pair within a call.
 */
#include "pairing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace halvard::fingerprint {
namespace {

// Completion: a minutia pairs within this many pixels of where the nearest
// pairs put it, plus this share of its distance to the nearest pair, and
// with a direction within this angle.
constexpr float kCompletionReach = 8.0f;
constexpr float kCompletionReachShare = 0.1f;
constexpr float kCompletionAngle = 20.0f * kDeg;
// Pairs farther apart than this say little about each other's support.
constexpr float kSupportReach = 160.0f;

}  // namespace

// Returns the identity motion for no pairs. Otherwise the motion takes the probe pairs' centroid
// to the reference pairs' centroid.
RigidMotion FitRigid(const MinutiaGraph& probe, const MinutiaGraph& reference, const MinutiaPairs& pairs) {
    if (pairs.empty()) return RigidMotion{};
    const auto p = probe.Minutiae();
    const auto r = reference.Minutiae();
    double ax = 0, ay = 0, bx = 0, by = 0;
    for (auto [i, j] : pairs) {
        ax += p[static_cast<size_t>(i)].x;
        ay += p[static_cast<size_t>(i)].y;
        bx += r[static_cast<size_t>(j)].x;
        by += r[static_cast<size_t>(j)].y;
    }
    const double n = static_cast<double>(pairs.size());
    ax /= n, ay /= n, bx /= n, by /= n;
    const auto motion = [&](double rotation) {
        return RigidMotion(static_cast<float>(rotation), static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx), static_cast<float>(by));
    };
    // One pair fixes no rotation from positions, so the rotation comes from the two minutiae's
    // directions through Turn.
    if (pairs.size() == 1) return motion(Turn(r[static_cast<size_t>(pairs[0].second)].direction, p[static_cast<size_t>(pairs[0].first)].direction));
    double dot = 0, cross = 0;
    for (auto [i, j] : pairs) {
        const double px = p[static_cast<size_t>(i)].x - ax, py = p[static_cast<size_t>(i)].y - ay;
        const double qx = r[static_cast<size_t>(j)].x - bx, qy = r[static_cast<size_t>(j)].y - by;
        dot += px * qx + py * qy;
        cross += px * qy - py * qx;
    }
    // atan2(cross, dot) is the rotation that best lays the centred probe points on the reference
    // ones. For example, probe offsets (1,0) and (-1,0) against reference offsets (0,1) and (0,-1)
    // give dot 0 and cross 2, which is a quarter turn.
    return motion(std::atan2(cross, dot));
}

// Each partner array is sized to its own graph, and -1 marks an unpaired minutia.
Pairing::Pairing(const MinutiaGraph& probe, const MinutiaGraph& reference)
    : probe_(probe), reference_(reference), partnerOfProbe_(static_cast<size_t>(probe.Size()), -1),
      partnerOfReference_(static_cast<size_t>(reference.Size()), -1) {}

void Pairing::Mark(const MinutiaPairs& pairs) {
    std::fill(partnerOfProbe_.begin(), partnerOfProbe_.end(), -1);
    std::fill(partnerOfReference_.begin(), partnerOfReference_.end(), -1);
    for (auto [i, j] : pairs) {
        partnerOfProbe_[static_cast<size_t>(i)] = j;
        partnerOfReference_[static_cast<size_t>(j)] = i;
    }
}

MinutiaPairs Pairing::Grow(int probeRoot, int referenceRoot) {
    struct Candidate {
        float likeness;
        int probe, reference;
        bool operator<(const Candidate& o) const {
            if (likeness != o.likeness) return likeness < o.likeness;
            // Among equal likenesses, the lower (probe, reference) indices come first, so the
            // result does not depend on push order.
            return std::pair(probe, reference) > std::pair(o.probe, o.reference);  // a fixed order among equals
        }
    };
    MinutiaPairs pairs;
    Mark(pairs);
    std::priority_queue<Candidate> queue;
    // The root's likeness of 2 lies above anything EdgeLikeness gives, so the root is popped
    // first.
    queue.push({2.0f, probeRoot, referenceRoot});
    while (!queue.empty()) {
        const Candidate c = queue.top();
        queue.pop();
        // A candidate can go stale after it was pushed, when either side was paired meanwhile.
        // Skipping it keeps pairs one-to-one.
        if (partnerOfProbe_[static_cast<size_t>(c.probe)] >= 0 || partnerOfReference_[static_cast<size_t>(c.reference)] >= 0) continue;
        partnerOfProbe_[static_cast<size_t>(c.probe)] = c.reference;
        partnerOfReference_[static_cast<size_t>(c.reference)] = c.probe;
        pairs.emplace_back(c.probe, c.reference);
        for (const Edge& e : probe_.Star(c.probe)) {
            if (partnerOfProbe_[e.to] >= 0) continue;
            ForEachOfLikeLength(e, reference_.Star(c.reference), [&](const Edge& f) {
                if (partnerOfReference_[f.to] >= 0) return;
                const float likeness = EdgeLikeness(e, f);
                // Only edge pairs within the growth length reach and with nonzero likeness propose
                // the pair of their far ends.
                if (likeness > 0) queue.push({likeness, e.to, f.to});
            });
        }
    }
    return pairs;
}

void Pairing::Complete(MinutiaPairs& pairs) {
    // Fewer than two pairs are left unchanged.
    if (pairs.size() < 2) return;
    Mark(pairs);
    const auto p = probe_.Minutiae();
    const auto r = reference_.Minutiae();
    const RigidMotion motion = FitRigid(probe_, reference_, pairs);
    struct Candidate {
        float closeness;  // distance over reach
        int probe, reference;
    };
    std::vector<Candidate> candidates;
    for (int a = 0; a < probe_.Size(); ++a) {
        if (partnerOfProbe_[static_cast<size_t>(a)] >= 0) continue;
        const GraphMinutia& m = p[static_cast<size_t>(a)];
        float nearest = std::numeric_limits<float>::max();
        for (const auto& [i, j] : pairs) {
            const GraphMinutia& q = p[static_cast<size_t>(i)];
            // This is the squared distance to the nearest already paired probe minutia. Its square
            // root widens the reach: at 100 px, the reach is 8 + 0.1*100 = 18 px.
            nearest = std::min(nearest, (q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y));
        }
        float x, y;
        motion.Apply(m.x, m.y, x, y);
        const float reach = kCompletionReach + kCompletionReachShare * std::sqrt(nearest);
        const float direction = m.direction + motion.Rotation();
        const auto byX = reference_.ByX();
        // ByX is sorted by x, so the scan reads only the reference minutiae within x ± reach. The
        // cheap dy test then runs before the full distance.
        for (auto it = std::lower_bound(byX.begin(), byX.end(), x - reach, [&](int b, float v) { return r[static_cast<size_t>(b)].x < v; });
             it != byX.end() && r[static_cast<size_t>(*it)].x <= x + reach; ++it) {
            const int b = *it;
            if (partnerOfReference_[static_cast<size_t>(b)] >= 0) continue;
            const GraphMinutia& q = r[static_cast<size_t>(b)];
            const float dx = q.x - x, dy = q.y - y;
            if (std::fabs(dy) > reach) continue;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > reach || std::fabs(Turn(q.direction, direction)) > kCompletionAngle) continue;
            candidates.push_back({d / reach, a, b});
        }
    }
    // Candidates are taken closest first, with ties broken by indices. Each minutia is then
    // assigned greedily at most once.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& c) {
        return l.closeness != c.closeness ? l.closeness < c.closeness : std::pair(l.probe, l.reference) < std::pair(c.probe, c.reference);
    });
    for (const Candidate& c : candidates) {
        if (partnerOfProbe_[static_cast<size_t>(c.probe)] >= 0 || partnerOfReference_[static_cast<size_t>(c.reference)] >= 0) continue;
        partnerOfProbe_[static_cast<size_t>(c.probe)] = c.reference;
        partnerOfReference_[static_cast<size_t>(c.reference)] = c.probe;
        pairs.emplace_back(c.probe, c.reference);
    }
}

MinutiaPairs Pairing::Supported(const MinutiaPairs& pairs) {
    const auto p = probe_.Minutiae();
    const auto r = reference_.Minutiae();
    std::vector<int> support(pairs.size(), 0);
    for (size_t u = 0; u < pairs.size(); ++u) {
        for (size_t v = u + 1; v < pairs.size(); ++v) {
            const auto [a, b] = pairs[u];
            const auto [a2, b2] = pairs[v];
            const float dx = p[static_cast<size_t>(a2)].x - p[static_cast<size_t>(a)].x, dy = p[static_cast<size_t>(a2)].y - p[static_cast<size_t>(a)].y;
            const float d2 = dx * dx + dy * dy;
            // Only the probe distance is bounded here: it must be at least kShortestEdge and at
            // most kSupportReach.
            if (d2 < MinutiaGraph::kShortestEdge * MinutiaGraph::kShortestEdge || d2 > kSupportReach * kSupportReach) continue;
            const float ex = r[static_cast<size_t>(b2)].x - r[static_cast<size_t>(b)].x, ey = r[static_cast<size_t>(b2)].y - r[static_cast<size_t>(b)].y;
            const float d = std::sqrt(d2), e = std::sqrt(ex * ex + ey * ey);
            // This is the length tolerance of EdgeLikeness on the mean length. It is checked first
            // so that most pairs of pairs skip building both edges.
            if (std::fabs(d - e) > kEdgeLengthTolerance + kEdgeLengthToleranceShare * 0.5f * (d + e)) continue;
            // An alike edge supports both of its pairs. The test looks at every unordered pair of
            // pairs and leaves the partner arrays untouched.
            if (EdgeLikeness(MakeEdge(p, a, a2), MakeEdge(r, b, b2)) > 0) {
                ++support[u];
                ++support[v];
            }
        }
    }
    MinutiaPairs kept;
    for (size_t u = 0; u < pairs.size(); ++u)
        if (support[u] >= kLeastSupport) kept.push_back(pairs[u]);
    return kept;
}

}  // namespace halvard::fingerprint
