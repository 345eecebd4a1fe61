#include "matcher.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "alignment_votes.h"
#include "centred_minutia.h"
#include "seen_area.h"

namespace halvard::fingerprint {
namespace {

constexpr float kPairDistance = 9.0f;
constexpr float kPairDirection = 22.0f * kDeg;
// Two impressions of a finger differ in size by a few per cent (pressure,
// skin stretch): the refinement may scale within these bounds.
constexpr float kMaxScaleChange = 0.06f;
// The score counts at most this many minutiae on each side. A large real print
// holds many minutiae its detector finds in one impression only, which would
// hold its genuine scores below the threshold however many pairs agree.
constexpr int kCountedMinutiae = 60;
// ... and at least this many (or all the side has): an alignment that lets
// the two prints barely overlap leaves few minutiae in the shared area, and a
// handful of chance pairs there would otherwise score high.
constexpr int kLeastCountedMinutiae = 25;
// A pair counts by how well it agrees: a chance pair lies anywhere within the
// pairing tolerances, a pair of one minutia seen twice lies close, both in
// place and in direction.
constexpr float kPlaceSpread = 7.0f;
constexpr float kDirectionSpread = 12.0f * kDeg;
// The mean weight of the pairs of two impressions of one finger: dividing by
// it keeps genuine scores where counting pairs alone put them.
constexpr double kTypicalPairWeight = 0.683;

using Point = CentredMinutia;

// The turn from direction b to direction a, in (-pi, pi], for a and b within
// a turn and a half of each other (directions in [0, 2*pi), one of them turned
// by an alignment's rotation): cheaper than a general wrap in the pairing's
// inner loop.
float Turn(float a, float b) {
    float d = a - b;
    if (d > kPi) d -= 2 * kPi;
    if (d <= -kPi) d += 2 * kPi;
    return d;
}

struct Transform {
    float c = 1, s = 0, tx = 0, ty = 0, rot = 0, scale = 1;  // c and s include the scale
    void Apply(const Point& p, float& x, float& y) const {
        x = c * p.x - s * p.y + tx;
        y = s * p.x + c * p.y + ty;
    }
};

Transform MakeTransform(float rot, float tx, float ty, float scale = 1) {
    return Transform{scale * std::cos(rot), scale * std::sin(rot), tx, ty, rot, scale};
}

Transform Inverse(const Transform& t) {
    Transform inv = MakeTransform(-t.rot, 0, 0, 1 / t.scale);
    inv.tx = -(inv.c * t.tx - inv.s * t.ty);
    inv.ty = -(inv.s * t.tx + inv.c * t.ty);
    return inv;
}

// The reference side ordered by x, so that pairing looks only at the
// minutiae within reach of each probe minutia.
class ReferenceByX {
public:
    explicit ReferenceByX(const std::vector<Point>& points) : points_(points), order_(points.size()) {
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
        std::sort(order_.begin(), order_.end(), [&](int l, int r) { return points[static_cast<size_t>(l)].x < points[static_cast<size_t>(r)].x; });
        xs_.reserve(order_.size());
        for (int i : order_) xs_.push_back(points[static_cast<size_t>(i)].x);
    }
    // Calls f(index) for every point with x in [x - reach, x + reach].
    template <typename F>
    void Within(float x, float reach, F&& f) const {
        for (auto it = std::lower_bound(xs_.begin(), xs_.end(), x - reach); it != xs_.end() && *it <= x + reach; ++it)
            f(order_[static_cast<size_t>(it - xs_.begin())]);
    }
    const std::vector<Point>& Points() const { return points_; }

private:
    const std::vector<Point>& points_;
    std::vector<int> order_;
    std::vector<float> xs_;
};

using Pairs = std::vector<std::pair<int, int>>;

// One-to-one pairing under a transform, greedy by distance.
Pairs PairUp(const std::vector<Point>& a, const ReferenceByX& ref, const Transform& t, float maxDist) {
    struct Candidate {
        float d2;
        int i, j;
    };
    const std::vector<Point>& b = ref.Points();
    static thread_local std::vector<Candidate> cands;
    cands.clear();
    const float max2 = maxDist * maxDist;
    for (size_t i = 0; i < a.size(); ++i) {
        float x, y;
        t.Apply(a[i], x, y);
        const float dir = a[i].dir + t.rot;
        ref.Within(x, maxDist, [&](int j) {
            const Point& q = b[static_cast<size_t>(j)];
            const float dx = x - q.x, dy = y - q.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 > max2 || std::fabs(Turn(dir, q.dir)) > kPairDirection) return;
            cands.push_back({d2, static_cast<int>(i), j});
        });
    }
    std::sort(cands.begin(), cands.end(), [](const Candidate& l, const Candidate& r) { return l.d2 < r.d2; });
    std::vector<uint8_t> usedA(a.size(), 0), usedB(b.size(), 0);
    Pairs pairs;
    for (const Candidate& c : cands) {
        if (usedA[static_cast<size_t>(c.i)] || usedB[static_cast<size_t>(c.j)]) continue;
        usedA[static_cast<size_t>(c.i)] = usedB[static_cast<size_t>(c.j)] = 1;
        pairs.emplace_back(c.i, c.j);
    }
    return pairs;
}

// Least-squares similarity transform of the paired points, its scale held
// within kMaxScaleChange.
Transform Refine(const std::vector<Point>& a, const std::vector<Point>& b, const Pairs& pairs, const Transform& fallback) {
    if (pairs.size() < 3) return fallback;
    float ax = 0, ay = 0, bx = 0, by = 0;
    for (auto [i, j] : pairs) {
        ax += a[static_cast<size_t>(i)].x; ay += a[static_cast<size_t>(i)].y;
        bx += b[static_cast<size_t>(j)].x; by += b[static_cast<size_t>(j)].y;
    }
    const float n = static_cast<float>(pairs.size());
    ax /= n; ay /= n; bx /= n; by /= n;
    float dot = 0, cross = 0, spread = 0;
    for (auto [i, j] : pairs) {
        const float px = a[static_cast<size_t>(i)].x - ax, py = a[static_cast<size_t>(i)].y - ay;
        const float qx = b[static_cast<size_t>(j)].x - bx, qy = b[static_cast<size_t>(j)].y - by;
        dot += px * qx + py * qy;
        cross += px * qy - py * qx;
        spread += px * px + py * py;
    }
    const float scale = spread > 0 ? std::clamp(std::hypot(dot, cross) / spread, 1 - kMaxScaleChange, 1 + kMaxScaleChange) : 1.0f;
    Transform t = MakeTransform(std::atan2(cross, dot), 0, 0, scale);
    t.tx = bx - (t.c * ax - t.s * ay);
    t.ty = by - (t.s * ax + t.c * ay);
    return t;
}

// How well the pairs agree: the sum of their weights.
double PairAgreement(const std::vector<Point>& a, const std::vector<Point>& b, const Pairs& pairs, const Transform& t) {
    double sum = 0;
    for (auto [i, j] : pairs) {
        const Point& p = a[static_cast<size_t>(i)];
        const Point& q = b[static_cast<size_t>(j)];
        float x, y;
        t.Apply(p, x, y);
        const float d2 = (x - q.x) * (x - q.x) + (y - q.y) * (y - q.y);
        const float turn = Turn(p.dir + t.rot, q.dir);
        sum += std::exp(-d2 / (2 * kPlaceSpread * kPlaceSpread) - turn * turn / (2 * kDirectionSpread * kDirectionSpread));
    }
    return sum;
}

// Minutiae of `points` that land where `area` was seen under `t`.
int CountInside(const std::vector<Point>& points, const Transform& t, const SeenArea& area) {
    int n = 0;
    for (const Point& p : points) {
        float x, y;
        t.Apply(p, x, y);
        n += area.Contains(x, y);
    }
    return n;
}

// Counted minutiae of a side: those in the shared area, within the bounds.
int Counted(int inside, int total, int paired) {
    return std::max({std::min(inside, kCountedMinutiae), std::min(total, kLeastCountedMinutiae), paired, 1});
}

// The candidate alignment refined and scored; nullopt when its first, loose
// pairing already holds fewer pairs than `toBeat`.
std::optional<MatchResult> Evaluate(const std::vector<Point>& a, const ReferenceByX& ref, const SeenArea& areaA, const SeenArea& areaB,
                                    const CandidateAlignment& start, int toBeat) {
    const std::vector<Point>& b = ref.Points();
    Transform t = MakeTransform(start.rotation, start.tx, start.ty);
    Pairs pairs = PairUp(a, ref, t, kPairDistance * 1.8f);
    if (static_cast<int>(pairs.size()) < toBeat) return std::nullopt;
    t = Refine(a, b, pairs, t);
    pairs = PairUp(a, ref, t, kPairDistance * 1.3f);
    t = Refine(a, b, pairs, t);
    pairs = PairUp(a, ref, t, kPairDistance);

    const int m = static_cast<int>(pairs.size());
    const int np = Counted(CountInside(a, t, areaB), static_cast<int>(a.size()), m);
    const int nt = Counted(CountInside(b, Inverse(t), areaA), static_cast<int>(b.size()), m);
    const double agreement = PairAgreement(a, b, pairs, t) / kTypicalPairWeight;
    MatchResult result;
    result.paired = m;
    result.score = static_cast<int>(std::min(100L, std::lround(100.0 * agreement * agreement / (static_cast<double>(np) * nt))));
    result.matched = m >= kMinPairedMinutiae && result.score >= kAcceptScore;
    result.alignment = Alignment{t.rot, t.tx, t.ty, t.scale};
    result.pairs = std::move(pairs);
    return result;
}

MatchResult MatchInOrder(const FeatureSet& probe, const FeatureSet& reference, ImageSize frame) {
    MatchResult best;
    const std::vector<Point> a = Centred(probe, frame), b = Centred(reference, frame);
    if (a.size() < 3 || b.size() < 3) return best;
    const ReferenceByX ref(b);
    const SeenArea areaA(a), areaB(b);
    for (const CandidateAlignment& candidate : VoteAlignments(a, b)) {
        std::optional<MatchResult> result = Evaluate(a, ref, areaA, areaB, candidate, best.paired);
        if (result && (result->score > best.score || (result->score == best.score && result->paired > best.paired))) best = std::move(*result);
    }
    return best;
}

// A fixed order of two feature sets: more minutiae first, then by their values.
bool ComesFirst(const FeatureSet& l, const FeatureSet& r) {
    if (l.minutiae.size() != r.minutiae.size()) return l.minutiae.size() > r.minutiae.size();
    const auto key = [](const Minutia& m) { return std::tuple(m.x, m.y, m.direction, m.bifurcation, m.weight); };
    return std::lexicographical_compare(l.minutiae.begin(), l.minutiae.end(), r.minutiae.begin(), r.minutiae.end(),
                                        [&](const Minutia& a, const Minutia& b) { return key(a) < key(b); });
}

// The result of comparing the two sets the other way round.
MatchResult Reversed(MatchResult r) {
    const Transform inverse = Inverse(MakeTransform(r.alignment.rotation, r.alignment.tx, r.alignment.ty, r.alignment.scale));
    r.alignment = Alignment{inverse.rot, inverse.tx, inverse.ty, inverse.scale};
    for (auto& [i, j] : r.pairs) std::swap(i, j);
    return r;
}

}  // namespace

MatchResult MatchFeatures(const FeatureSet& probe, const FeatureSet& reference, ImageSize frame) {
    // The sets are compared in one order whichever is the probe, so that two
    // captures agree or not the same both ways: enrollment checks agreement
    // one way and merges the other.
    if (ComesFirst(reference, probe)) return Reversed(MatchInOrder(reference, probe, frame));
    return MatchInOrder(probe, reference, frame);
}

std::optional<MatchResult> MatchFeatureBuffers(std::span<const uint8_t> probe, std::span<const uint8_t> reference, ImageSize frame) {
    const auto p = DecodeFeatures(probe);
    const auto r = DecodeFeatures(reference);
    if (!p || !r) return std::nullopt;
    return MatchFeatures(*p, *r, frame);
}

std::optional<FeatureSet> MergeIntoTemplate(const FeatureSet& base, const std::vector<const FeatureSet*>& additions, ImageSize frame) {
    const float centreX = frame.CentreX(), centreY = frame.CentreY();
    struct Accumulated {
        float x, y, dx, dy;  // position sums and direction vector sum
        int support;
        int quality;
        bool bifurcation;
    };
    std::vector<Accumulated> acc;
    for (const Minutia& m : base.minutiae) {
        const int support = base.kind == FeatureKind::Template ? std::max<int>(1, m.weight) : 1;
        acc.push_back({m.x * static_cast<float>(support), m.y * static_cast<float>(support), std::cos(m.direction) * static_cast<float>(support),
                       std::sin(m.direction) * static_cast<float>(support), support, m.weight, m.bifurcation});
    }
    for (const FeatureSet* add : additions) {
        const MatchResult mr = MatchFeatures(*add, base, frame);
        if (!mr.matched) return std::nullopt;
        const Transform t = MakeTransform(mr.alignment.rotation, mr.alignment.tx, mr.alignment.ty, mr.alignment.scale);
        std::vector<uint8_t> paired(add->minutiae.size(), 0);
        for (auto [i, j] : mr.pairs) {
            const Minutia& m = add->minutiae[static_cast<size_t>(i)];
            float x, y;
            t.Apply({m.x - centreX, m.y - centreY, 0}, x, y);
            Accumulated& a = acc[static_cast<size_t>(j)];
            a.x += x + centreX; a.y += y + centreY;
            a.dx += std::cos(m.direction + t.rot); a.dy += std::sin(m.direction + t.rot);
            a.support += 1;
            paired[static_cast<size_t>(i)] = 1;
        }
        for (size_t i = 0; i < add->minutiae.size(); ++i) {
            if (paired[i]) continue;
            const Minutia& m = add->minutiae[i];
            float x, y;
            t.Apply({m.x - centreX, m.y - centreY, 0}, x, y);
            acc.push_back({x + centreX, y + centreY, std::cos(m.direction + t.rot), std::sin(m.direction + t.rot), 1, m.weight, m.bifurcation});
        }
    }
    // Confirmed minutiae first; unconfirmed ones only fill the space left when
    // too few were confirmed (a single capture's spurious minutiae stay out).
    std::stable_sort(acc.begin(), acc.end(), [](const Accumulated& l, const Accumulated& r) {
        return l.support != r.support ? l.support > r.support : l.quality > r.quality;
    });
    FeatureSet out;
    out.kind = FeatureKind::Template;
    const bool confirmable = !additions.empty() || base.kind == FeatureKind::Template;
    int confirmed = 0;
    for (const Accumulated& a : acc) confirmed += a.support >= 2;
    for (const Accumulated& a : acc) {
        if (static_cast<int>(out.minutiae.size()) >= kMaxMinutiae) break;
        if (confirmable && a.support < 2 && confirmed >= 24 && static_cast<int>(out.minutiae.size()) >= confirmed) break;
        Minutia m;
        const float n = static_cast<float>(a.support);
        const bool merged = a.support > 1 || base.kind == FeatureKind::Template;
        m.x = merged ? a.x / n : a.x;
        m.y = merged ? a.y / n : a.y;
        m.direction = NormalizeDirection(std::atan2(a.dy, a.dx));
        m.bifurcation = a.bifurcation;
        m.weight = static_cast<uint8_t>(std::min(a.support, 127));
        out.minutiae.push_back(m);
    }
    return out;
}

}  // namespace halvard::fingerprint
