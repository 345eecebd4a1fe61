#include "match_score.h"

#include <algorithm>
#include <cmath>

namespace halvard::fingerprint {
namespace {

// Pairs within this distance of a pair decide where it should lie.
constexpr float kNeighbourhood = 140.0f;
constexpr float kPlaceSpread = 9.0f;                // pixels               // pixels
constexpr float kDirectionSpread = 20.0f * kDeg;
// The mean closeness of the pairs of two impressions of one finger.
constexpr double kTypicalCloseness = 0.6;
// Each side counts at least this many minutiae (or all it has): a pairing
// whose alignment lets two prints barely overlap shows few minutiae in the
// shared area, and a handful of chance pairs there would otherwise score high.
constexpr int kLeastCounted = 20;
// Flows that agree less than this under the alignment void the match; it
// counts fully at perfect agreement.
constexpr double kFlowFloor = 0.5;

// Where the pairs near pair u (not u itself) put its probe minutia, and how
// close its partner lies to that: the least-squares rigid motion of those
// pairs, from sums gathered in one pass.
double Closeness(const MinutiaGraph& probe, const MinutiaGraph& reference, const MinutiaPairs& pairs, size_t u) {
    const auto p = probe.Minutiae();
    const auto r = reference.Minutiae();
    const GraphMinutia& m = p[static_cast<size_t>(pairs[u].first)];
    double n = 0, ax = 0, ay = 0, bx = 0, by = 0, dot = 0, cross = 0;
    for (size_t v = 0; v < pairs.size(); ++v) {
        const GraphMinutia& a = p[static_cast<size_t>(pairs[v].first)];
        if (v == u || (a.x - m.x) * (a.x - m.x) + (a.y - m.y) * (a.y - m.y) > kNeighbourhood * kNeighbourhood) continue;
        const GraphMinutia& b = r[static_cast<size_t>(pairs[v].second)];
        n += 1, ax += a.x, ay += a.y, bx += b.x, by += b.y;
        dot += a.x * b.x + a.y * b.y;
        cross += a.x * b.y - a.y * b.x;
    }
    if (n < 2) return 0;
    ax /= n, ay /= n, bx /= n, by /= n;
    dot -= n * (ax * bx + ay * by);
    cross -= n * (ax * by - ay * bx);
    const double length = std::hypot(dot, cross);
    if (length == 0) return 0;
    const double c = dot / length, s = cross / length;
    const double x = c * (m.x - ax) - s * (m.y - ay) + bx, y = s * (m.x - ax) + c * (m.y - ay) + by;
    const GraphMinutia& partner = r[static_cast<size_t>(pairs[u].second)];
    const double d2 = (x - partner.x) * (x - partner.x) + (y - partner.y) * (y - partner.y);
    const float turn = Turn(partner.direction, m.direction + FastAtan2(static_cast<float>(s), static_cast<float>(c)));
    return std::exp(-d2 / (2 * kPlaceSpread * kPlaceSpread) - turn * turn / (2 * kDirectionSpread * kDirectionSpread));
}

double Counted(double inside, int total, int paired) { return std::max({inside, static_cast<double>(paired), static_cast<double>(std::min(total, kLeastCounted)), 1.0}); }

}  // namespace

PairingWorth WeighPairing(const ComparedSide& probe, const ComparedSide& reference, const MinutiaPairs& pairs, const RigidMotion& motion) {
    PairingWorth worth;
    if (pairs.size() < 2) return worth;
    for (size_t u = 0; u < pairs.size(); ++u) worth.agreement += Closeness(probe.graph, reference.graph, pairs, u);
    worth.agreement /= kTypicalCloseness;

    double inside = 0;
    for (const GraphMinutia& m : probe.graph.Minutiae()) {
        float x, y;
        motion.Apply(m.x, m.y, x, y);
        if (reference.area.Contains(x, y)) inside += m.presence;
    }
    worth.probeCounted = Counted(inside, probe.graph.Size(), static_cast<int>(pairs.size()));
    const RigidMotion back = motion.Inverse();
    inside = 0;
    for (const GraphMinutia& m : reference.graph.Minutiae()) {
        float x, y;
        back.Apply(m.x, m.y, x, y);
        if (probe.area.Contains(x, y)) inside += m.presence;
    }
    worth.referenceCounted = Counted(inside, reference.graph.Size(), static_cast<int>(pairs.size()));

    worth.raw = 100.0 * worth.agreement * worth.agreement / (static_cast<double>(worth.probeCounted) * worth.referenceCounted);
    worth.flowCompared = !probe.flow.Empty() && !reference.flow.Empty();
    if (worth.flowCompared) {
        worth.flow = CompareFlows(probe.flow, reference.flow, motion);
        const double factor = std::clamp((worth.flow.agreement - kFlowFloor) / (1 - kFlowFloor), 0.0, 1.0);
        worth.raw *= factor * factor;
    }
    return worth;
}

double CalibratedScore(double raw, bool flowCompared) {
    // The raw score just above every comparison of two different fingers'
    // prints among the about 113,000 of six readers (the FVC 2002 and 2004 B
    // sets, each image against every other finger's, and each capture against
    // the other fingers' templates); and the score that about two thirds of
    // the same fingers' pairs reach. Without both flows more chance pairings
    // get through, and scores run higher.
    const double threshold = flowCompared ? 31.0 : 46.0;
    const double clear = flowCompared ? 100.0 : 130.0;
    double score;
    if (raw < threshold)
        score = 20.0 * raw / threshold;
    else
        score = 20.0 + 40.0 * (raw - threshold) / (clear - threshold);
    return std::clamp(score, 0.0, 100.0);
}

}  // namespace halvard::fingerprint
