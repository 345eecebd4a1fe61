/*
 * Compares two minutia feature sets into a score and decision, and merges captures into templates.
 * NeighbourhoodLikeness votes every probe-reference minutia pair by the alike edges around them.
 * Roots picks the best-voted pairs, and MatchInOrder grows a Pairing from each, keeps the two
 * largest, completes and weighs them, and calibrates the best raw worth. MatchPrepared fixes which
 * set goes first with ComesFirst and reverses the result when needed, so the answer does not
 * depend on which side is the probe. MergeAligned lays each addition on the base by matching and
 * averages paired minutiae.
 */
#include "matcher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "flow_merge.h"

namespace halvard::fingerprint {
namespace {

// Pairings are grown from this many of the best-voted pairs; the largest few
// are completed and weighed.
constexpr int kRoots = 6;
// Only the two largest grown pairings are completed and weighed.
constexpr size_t kWeighedPairings = 2;

// How alike each probe minutia's neighbourhood is to each reference
// minutia's: the summed likeness of the edges they share. The edges of the
// side without the index are looked up in the other's.
std::vector<float> NeighbourhoodLikeness(const MinutiaGraph& probe, const MinutiaGraph& reference) {
    // One row per probe minutia and one column per reference minutia, row-major.
    const size_t columns = static_cast<size_t>(reference.Size());
    std::vector<float> likeness(static_cast<size_t>(probe.Size()) * columns, 0.0f);
    // The unindexed side's edges are looked up in the indexed side. Through p and r, probe indices
    // land on rows whichever side asked.
    const bool lookInReference = reference.Indexed();
    const MinutiaGraph& asking = lookInReference ? probe : reference;
    const MinutiaGraph& asked = lookInReference ? reference : probe;
    for (int i = 0; i < asking.Size(); ++i) {
        for (const VoteEdge& e : asking.VoteStar(i)) {
            asked.ForEachCandidate(e, [&](const VoteEdge& f) {
                const float l = VoteLikeness(e, f);
                if (l <= 0) return;
                const VoteEdge& p = lookInReference ? e : f;
                const VoteEdge& r = lookInReference ? f : e;
                // An alike edge votes for both of its end pairs: from with from, and to with to.
                likeness[p.from * columns + r.from] += l;
                likeness[p.to * columns + r.to] += l;
            });
        }
    }
    return likeness;
}

// The pairs to grow from: the best-voted, most alike first.
std::vector<std::pair<int, int>> Roots(const std::vector<float>& likeness, int columns) {
    // The best kRoots entries, kept sorted while scanning (earlier entries win ties).
    std::array<std::pair<float, int>, kRoots> best;
    int count = 0;
    for (size_t k = 0; k < likeness.size(); ++k) {
        const float l = likeness[k];
        // Non-positive likeness never roots. Once six are held, only a value above the smallest
        // kept one enters.
        if (l <= 0 || (count == kRoots && l <= best[kRoots - 1].first)) continue;
        // When the array is full, insertion starts at the last slot, overwriting the smallest. The
        // strict comparison below keeps earlier equal values ahead.
        int at = std::min(count, kRoots - 1);
        while (at > 0 && best[static_cast<size_t>(at - 1)].first < l) {
            best[static_cast<size_t>(at)] = best[static_cast<size_t>(at - 1)];
            --at;
        }
        best[static_cast<size_t>(at)] = {l, static_cast<int>(k)};
        count = std::min(count + 1, kRoots);
    }
    std::vector<std::pair<int, int>> roots;
    // The flat index is turned back into a pair: with 30 reference columns, entry 95 is probe 3
    // and reference 5.
    for (int i = 0; i < count; ++i) roots.emplace_back(best[static_cast<size_t>(i)].second / columns, best[static_cast<size_t>(i)].second % columns);
    return roots;
}

MatchResult MatchInOrder(const PreparedFeatures& probe, const PreparedFeatures& reference) {
    MatchResult best;
    const MinutiaGraph& p = probe.Graph();
    const MinutiaGraph& r = reference.Graph();
    // Fewer than three minutiae on either side returns the default result: score 0, not matched.
    if (p.Size() < 3 || r.Size() < 3) return best;
    const ComparedSide probeSide{p, probe.Area(), probe.Set().flow};
    const ComparedSide referenceSide{r, reference.Area(), reference.Set().flow};
    Pairing pairing(p, r);
    const bool flowCompared = !probe.Set().flow.Empty() && !reference.Set().flow.Empty();
    std::vector<MinutiaPairs> pairings;
    for (const auto& root : Roots(NeighbourhoodLikeness(p, r), r.Size())) {
        // A root that an earlier pairing already holds grows into the same.
        if (std::any_of(pairings.begin(), pairings.end(), [&](const MinutiaPairs& pairs) { return std::find(pairs.begin(), pairs.end(), root) != pairs.end(); }))
            continue;
        pairings.push_back(pairing.Grow(root.first, root.second));
    }
    // The sort is stable, so pairings of equal size keep the order of their roots.
    std::stable_sort(pairings.begin(), pairings.end(), [](const MinutiaPairs& l, const MinutiaPairs& c) { return l.size() > c.size(); });
    // grown records the largest pairing before completion and before trimming.
    if (!pairings.empty()) best.grown = static_cast<int>(pairings.front().size());
    if (pairings.size() > kWeighedPairings) pairings.resize(kWeighedPairings);
    for (MinutiaPairs& grown : pairings) {
        pairing.Complete(grown);
        MinutiaPairs pairs = pairing.Supported(grown);
        // Pairings left with fewer than two supported pairs are not weighed.
        if (pairs.size() < 2) continue;
        const RigidMotion motion = FitRigid(p, r, pairs);
        const PairingWorth worth = WeighPairing(probeSide, referenceSide, pairs, motion);
        // The first weighed pairing is always taken; later ones only with a strictly higher raw
        // worth. If none was weighed, raw stays 0 and calibrates to score 0.
        if (worth.raw <= best.raw && !best.pairs.empty()) continue;
        best.raw = worth.raw;
        best.paired = static_cast<int>(pairs.size());
        best.alignment = motion;
        best.pairs = std::move(pairs);
    }
    best.exactScore = CalibratedScore(best.raw, flowCompared);
    best.score = static_cast<int>(std::floor(best.exactScore));
    // A match needs both enough paired minutiae and the accept score.
    best.matched = best.paired >= kMinPairedMinutiae && best.score >= kAcceptScore;
    return best;
}

// A fixed order of two feature sets: more minutiae first, then by their values.
bool ComesFirst(const FeatureSet& l, const FeatureSet& r) {
    // A total order: equal counts fall to comparing minutiae tuple by tuple, then the flows. Two
    // identical sets compare false both ways, and MatchPrepared then keeps the given order.
    if (l.minutiae.size() != r.minutiae.size()) return l.minutiae.size() > r.minutiae.size();
    const auto key = [](const Minutia& m) { return std::tuple(m.x, m.y, m.direction, m.bifurcation, m.weight); };
    const auto cmp = [&](const Minutia& a, const Minutia& b) { return key(a) < key(b); };
    if (std::lexicographical_compare(l.minutiae.begin(), l.minutiae.end(), r.minutiae.begin(), r.minutiae.end(), cmp)) return true;
    if (std::lexicographical_compare(r.minutiae.begin(), r.minutiae.end(), l.minutiae.begin(), l.minutiae.end(), cmp)) return false;
    return std::tuple(l.flow.blockSize, l.flow.originX, l.flow.originY, l.flow.columns, l.flow.cells) <
           std::tuple(r.flow.blockSize, r.flow.originX, r.flow.originY, r.flow.columns, r.flow.cells);
}

// The result of comparing the two sets the other way round.
MatchResult Reversed(MatchResult r) {
    // Inverting the motion and swapping each pair's indices makes the result read probe to
    // reference again.
    r.alignment = r.alignment.Inverse();
    for (auto& [i, j] : r.pairs) std::swap(i, j);
    return r;
}

}  // namespace

// Members are built in declaration order: graph_ reads the moved-in set_, and area_ reads graph_'s
// minutiae. The declarations must therefore stay in this order.
PreparedFeatures::PreparedFeatures(FeatureSet set, bool indexed)
    : set_(std::move(set)), graph_(set_, indexed), area_(graph_.Minutiae()) {}

MatchResult MatchPrepared(const PreparedFeatures& probe, const PreparedFeatures& reference) {
    // With neither side indexed, the probe is prepared again from a copy of its set with the hash,
    // and the call repeats once.
    if (!probe.Graph().Indexed() && !reference.Graph().Indexed()) return MatchPrepared(PreparedFeatures(probe.Set(), true), reference);
    // The sets are compared in one order whichever is the probe, so that two
    // captures agree or not the same both ways: enrollment checks agreement
    // one way and merges the other.
    if (ComesFirst(reference.Set(), probe.Set())) return Reversed(MatchInOrder(reference, probe));
    return MatchInOrder(probe, reference);
}

MatchResult MatchFeatures(const FeatureSet& probe, const FeatureSet& reference) {
    // The probe carries the hash; the reference is prepared without it.
    return MatchPrepared(PreparedFeatures(probe, true), PreparedFeatures(reference, false));
}

std::optional<MatchResult> MatchFeatureBuffers(std::span<const uint8_t> probe, std::span<const uint8_t> reference) {
    const auto p = DecodeFeatures(probe);
    const auto r = DecodeFeatures(reference);
    // If either buffer fails to decode, the result is nullopt.
    if (!p || !r) return std::nullopt;
    return MatchFeatures(*p, *r);
}

std::optional<FeatureSet> MergeIntoTemplate(const FeatureSet& base, const std::vector<const FeatureSet*>& additions) {
    for (const FeatureSet* add : additions)
        if (!MatchFeatures(*add, base).matched) return std::nullopt;
    return MergeAligned(base, additions);
}

FeatureSet MergeAligned(const FeatureSet& base, const std::vector<const FeatureSet*>& additions) {
    struct Accumulated {
        float x, y, dx, dy;  // position sums and direction vector sum
        int support;
        int quality;
        bool bifurcation;
    };
    std::vector<Accumulated> acc;
    for (const Minutia& m : base.minutiae) {
        // A template's minutia keeps its weight as prior support, at least 1; a capture's minutia
        // counts once. The sums are weighted so that dividing by support gives the position back.
        const int support = base.kind == FeatureKind::Template ? std::max<int>(1, m.weight) : 1;
        const auto s = static_cast<float>(support);
        acc.push_back({m.x * s, m.y * s, std::cos(m.direction) * s, std::sin(m.direction) * s, support, m.weight, m.bifurcation});
    }
    OrientationField flow = base.flow;
    for (const FeatureSet* add : additions) {
        // Each addition is matched against the base alone, so every pair index j is a base
        // minutia. Minutiae appended from an earlier addition are never paired by a later one.
        const MatchResult mr = MatchFeatures(*add, base);
        const RigidMotion& t = mr.alignment;
        std::vector<uint8_t> paired(add->minutiae.size(), 0);
        for (auto [i, j] : mr.pairs) {
            const Minutia& m = add->minutiae[static_cast<size_t>(i)];
            float x, y;
            t.Apply(m.x, m.y, x, y);
            Accumulated& a = acc[static_cast<size_t>(j)];
            a.x += x;
            a.y += y;
            // Directions are summed as unit vectors turned by the alignment, so directions on
            // either side of the angle seam average to one near it.
            a.dx += std::cos(m.direction + t.Rotation());
            a.dy += std::sin(m.direction + t.Rotation());
            a.support += 1;
            paired[static_cast<size_t>(i)] = 1;
        }
        for (size_t i = 0; i < add->minutiae.size(); ++i) {
            if (paired[i]) continue;
            const Minutia& m = add->minutiae[i];
            float x, y;
            t.Apply(m.x, m.y, x, y);
            // Unpaired minutiae join at their aligned place with support 1.
            acc.push_back({x, y, std::cos(m.direction + t.Rotation()), std::sin(m.direction + t.Rotation()), 1, m.weight, m.bifurcation});
        }
        flow = GrownFlow(flow, add->flow, t);
    }
    // Confirmed minutiae first, then those one capture adds beyond the others
    // (they widen the template; the matcher counts them for less).
    std::stable_sort(acc.begin(), acc.end(), [](const Accumulated& l, const Accumulated& r) {
        // Sorted by support, then by the weight the minutia came with. The sort is stable, so on
        // full ties base minutiae precede additions.
        return l.support != r.support ? l.support > r.support : l.quality > r.quality;
    });
    FeatureSet out;
    out.kind = FeatureKind::Template;
    out.flow = std::move(flow);
    for (const Accumulated& a : acc) {
        // At most kMaxMinutiae are kept, the best supported first.
        if (static_cast<int>(out.minutiae.size()) >= kMaxMinutiae) break;
        Minutia m;
        const auto n = static_cast<float>(a.support);
        const bool merged = a.support > 1 || base.kind == FeatureKind::Template;
        // A capture minutia at (100, 50), paired in two additions at (102, 50) and (101, 53), has
        // support 3 and lands at (101, 51) with weight 3. Single-support entries on a capture base
        // already hold plain coordinates.
        m.x = merged ? a.x / n : a.x;
        m.y = merged ? a.y / n : a.y;
        m.direction = NormalizeDirection(std::atan2(a.dy, a.dx));
        m.bifurcation = a.bifurcation;
        // Weight caps at 127 so it fits the uint8_t field.
        m.weight = static_cast<uint8_t>(std::min(a.support, 127));
        out.minutiae.push_back(m);
    }
    return out;
}

}  // namespace halvard::fingerprint
