#include "matcher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace halvard::fingerprint {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

// Hough space: rotations every 3 degrees within +-33, translations in 8-pixel
// cells within +-176 pixels.
constexpr int kRotSteps = 23;
constexpr float kRotStep = 3.0f * kDeg;
constexpr float kRotMin = -33.0f * kDeg;
constexpr float kVoteSpread = 9.0f * kDeg;  // a pair votes for rotations this close to its own
constexpr int kCell = 8;
constexpr int kCells = 44;
constexpr int kCellOffset = kCells / 2;

constexpr float kPairDistance = 9.0f;
constexpr float kPairDirection = 22.0f * kDeg;
constexpr float kOverlapMargin = 8.0f;
// The score counts at most this many minutiae on each side. A large real print
// holds many minutiae its detector finds in one impression only, which would
// hold its genuine scores below the threshold however many pairs agree; with
// the cap an impostor still needs 27 pairs to reach the threshold. (At 40, two
// of 66 impostor pairs of rendered fingers read through libfprint reached it.)
constexpr int kCountedMinutiae = 60;

struct Point {
    float x, y, dir;
};

std::vector<Point> Centred(const FeatureSet& s, ImageSize frame) {
    std::vector<Point> pts;
    pts.reserve(s.minutiae.size());
    for (const Minutia& m : s.minutiae) pts.push_back({m.x - frame.CentreX(), m.y - frame.CentreY(), m.direction});
    return pts;
}

// The area a feature set was seen in, as far as its minutiae show it: their
// convex hull, widened by kOverlapMargin. A reader's image rarely covers the
// whole frame (narrow swipes, partial contact, a turned finger), so only the
// part where minutiae were found can tell whether a minutia should be there.
class SeenArea {
public:
    explicit SeenArea(const std::vector<Point>& pts) {
        std::vector<std::pair<float, float>> p;
        p.reserve(pts.size());
        for (const Point& q : pts) p.emplace_back(q.x, q.y);
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
        if (p.size() < 3) {
            hull_ = p;
            return;
        }
        // Andrew's monotone chain, counter-clockwise in (x, y).
        std::vector<std::pair<float, float>> h(2 * p.size());
        size_t k = 0;
        const auto cross = [](const auto& o, const auto& a, const auto& b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        for (size_t i = 0; i < p.size(); ++i) {
            while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
            h[k++] = p[i];
        }
        for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
            h[k++] = p[i - 1];
        }
        h.resize(k - 1);
        hull_ = std::move(h);
        for (size_t i = 0; i < hull_.size(); ++i) {
            const auto& a = hull_[i];
            const auto& b = hull_[(i + 1) % hull_.size()];
            edgeLength_.push_back(std::hypot(b.first - a.first, b.second - a.second));
        }
    }

    bool Contains(float x, float y) const {
        if (hull_.size() < 3) {
            for (const auto& [hx, hy] : hull_)
                if (std::hypot(x - hx, y - hy) <= kOverlapMargin) return true;
            return false;
        }
        for (size_t i = 0; i < hull_.size(); ++i) {
            const auto& a = hull_[i];
            const auto& b = hull_[(i + 1) % hull_.size()];
            const float c = (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
            if (c < -kOverlapMargin * edgeLength_[i]) return false;  // farther than the margin outside this edge
        }
        return true;
    }

private:
    std::vector<std::pair<float, float>> hull_;
    std::vector<float> edgeLength_;
};

struct Transform {
    float c = 1, s = 0, tx = 0, ty = 0, rot = 0;
    void Apply(const Point& p, float& x, float& y) const {
        x = c * p.x - s * p.y + tx;
        y = s * p.x + c * p.y + ty;
    }
};

Transform MakeTransform(float rot, float tx, float ty) {
    return Transform{std::cos(rot), std::sin(rot), tx, ty, rot};
}

// One-to-one pairing under a transform, greedy by distance.
std::vector<std::pair<int, int>> PairUp(const std::vector<Point>& a, const std::vector<Point>& b, const Transform& t, float maxDist) {
    struct Candidate {
        float d2;
        int i, j;
    };
    std::vector<Candidate> cands;
    cands.reserve(a.size() * 2);
    const float max2 = maxDist * maxDist;
    for (size_t i = 0; i < a.size(); ++i) {
        float x, y;
        t.Apply(a[i], x, y);
        const float dir = a[i].dir + t.rot;
        for (size_t j = 0; j < b.size(); ++j) {
            const float dx = x - b[j].x, dy = y - b[j].y;
            const float d2 = dx * dx + dy * dy;
            if (d2 > max2) continue;
            if (std::fabs(WrapAngle(dir - b[j].dir)) > kPairDirection) continue;
            cands.push_back({d2, static_cast<int>(i), static_cast<int>(j)});
        }
    }
    std::sort(cands.begin(), cands.end(), [](const Candidate& l, const Candidate& r) { return l.d2 < r.d2; });
    std::vector<uint8_t> usedA(a.size(), 0), usedB(b.size(), 0);
    std::vector<std::pair<int, int>> pairs;
    for (const Candidate& c : cands) {
        if (usedA[static_cast<size_t>(c.i)] || usedB[static_cast<size_t>(c.j)]) continue;
        usedA[static_cast<size_t>(c.i)] = usedB[static_cast<size_t>(c.j)] = 1;
        pairs.emplace_back(c.i, c.j);
    }
    return pairs;
}

// Least-squares rigid transform of the paired points.
Transform Refine(const std::vector<Point>& a, const std::vector<Point>& b, const std::vector<std::pair<int, int>>& pairs, const Transform& fallback) {
    if (pairs.size() < 3) return fallback;
    float ax = 0, ay = 0, bx = 0, by = 0;
    for (auto [i, j] : pairs) {
        ax += a[static_cast<size_t>(i)].x; ay += a[static_cast<size_t>(i)].y;
        bx += b[static_cast<size_t>(j)].x; by += b[static_cast<size_t>(j)].y;
    }
    const float n = static_cast<float>(pairs.size());
    ax /= n; ay /= n; bx /= n; by /= n;
    float dot = 0, cross = 0;
    for (auto [i, j] : pairs) {
        const float px = a[static_cast<size_t>(i)].x - ax, py = a[static_cast<size_t>(i)].y - ay;
        const float qx = b[static_cast<size_t>(j)].x - bx, qy = b[static_cast<size_t>(j)].y - by;
        dot += px * qx + py * qy;
        cross += px * qy - py * qx;
    }
    const float rot = std::atan2(cross, dot);
    Transform t = MakeTransform(rot, 0, 0);
    t.tx = bx - (t.c * ax - t.s * ay);
    t.ty = by - (t.s * ax + t.c * ay);
    return t;
}

}  // namespace

MatchResult MatchFeatures(const FeatureSet& probe, const FeatureSet& reference, ImageSize frame) {
    MatchResult result;
    const std::vector<Point> a = Centred(probe, frame), b = Centred(reference, frame);
    if (a.size() < 3 || b.size() < 3) return result;

    // Every probe minutia turned by every rotation step, once, shifted so
    // that a translation cell index is a plain truncation.
    constexpr float kCellShift = static_cast<float>(kCellOffset * kCell);
    static thread_local std::vector<std::array<float, 2 * kRotSteps>> turned;
    turned.resize(a.size());
    for (int r = 0; r < kRotSteps; ++r) {
        const float rot = kRotMin + static_cast<float>(r) * kRotStep;
        const float c = std::cos(rot), s = std::sin(rot);
        for (size_t i = 0; i < a.size(); ++i) {
            turned[i][static_cast<size_t>(2 * r)] = kCellShift - (c * a[i].x - s * a[i].y);
            turned[i][static_cast<size_t>(2 * r + 1)] = kCellShift - (s * a[i].x + c * a[i].y);
        }
    }
    static thread_local std::vector<uint8_t> votes;
    votes.assign(static_cast<size_t>(kRotSteps * kCells * kCells), 0);
    uint8_t* const cells = votes.data();
    int best = 0, bestR = 0, bestX = 0, bestY = 0;
    constexpr float kInvCell = 1.0f / static_cast<float>(kCell);
    constexpr float kLimit = static_cast<float>(kCells * kCell);
    // Directions in rotation steps: a pair votes for the steps within
    // kVoteSpread of its direction difference.
    constexpr float kInvStep = 1.0f / kRotStep;
    constexpr float kStepsPerTurn = 2 * kPi / kRotStep;
    constexpr float kLowOffset = (-kVoteSpread - kRotMin) / kRotStep, kHighOffset = (kVoteSpread - kRotMin) / kRotStep;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& tp = turned[i];
        const float pd = a[i].dir * kInvStep;
        for (const Point& q : b) {
            float d = q.dir * kInvStep - pd;  // both in [0, 2*pi): the difference is within one turn
            if (d > 0.5f * kStepsPerTurn) d -= kStepsPerTurn;
            if (d <= -0.5f * kStepsPerTurn) d += kStepsPerTurn;
            const float lo = d + kLowOffset, hi = d + kHighOffset;
            if (hi < 0 || lo > static_cast<float>(kRotSteps - 1)) continue;
            const int rLo = std::max(0, static_cast<int>(std::ceil(lo)));
            const int rHi = std::min(kRotSteps - 1, static_cast<int>(hi));
            for (int r = rLo; r <= rHi; ++r) {
                const float tx = q.x + tp[static_cast<size_t>(2 * r)];
                const float ty = q.y + tp[static_cast<size_t>(2 * r + 1)];
                if (!(tx >= 0 && ty >= 0 && tx < kLimit && ty < kLimit)) continue;
                const int cx = static_cast<int>(tx * kInvCell), cy = static_cast<int>(ty * kInvCell);
                uint8_t& v = cells[(r * kCells + cy) * kCells + cx];
                if (v < 255) ++v;
                if (v > best) {
                    best = v; bestR = r; bestX = cx; bestY = cy;
                }
            }
        }
    }
    if (best < 3) return result;

    Transform t = MakeTransform(kRotMin + static_cast<float>(bestR) * kRotStep, (static_cast<float>(bestX - kCellOffset) + 0.5f) * kCell,
                                (static_cast<float>(bestY - kCellOffset) + 0.5f) * kCell);
    std::vector<std::pair<int, int>> pairs = PairUp(a, b, t, kPairDistance * 1.8f);
    t = Refine(a, b, pairs, t);
    pairs = PairUp(a, b, t, kPairDistance * 1.3f);
    t = Refine(a, b, pairs, t);
    pairs = PairUp(a, b, t, kPairDistance);

    // Minutiae of each side that lie where the other side was seen.
    const SeenArea areaA(a), areaB(b);
    int inB = 0, inA = 0;
    for (const Point& p : a) {
        float x, y;
        t.Apply(p, x, y);
        inB += areaB.Contains(x, y);
    }
    const Transform inverse = [&] {
        Transform inv = MakeTransform(-t.rot, 0, 0);
        inv.tx = -(inv.c * t.tx - inv.s * t.ty);
        inv.ty = -(inv.s * t.tx + inv.c * t.ty);
        return inv;
    }();
    for (const Point& q : b) {
        float x, y;
        inverse.Apply(q, x, y);
        inA += areaA.Contains(x, y);
    }
    const int m = static_cast<int>(pairs.size());
    const int np = std::max({std::min(inB, kCountedMinutiae), m, 1}), nt = std::max({std::min(inA, kCountedMinutiae), m, 1});
    result.paired = m;
    result.score = static_cast<int>(std::lround(100.0 * m * m / (static_cast<double>(np) * nt)));
    result.matched = m >= kMinPairedMinutiae && result.score >= kAcceptScore;
    result.alignment = Alignment{t.rot, t.tx, t.ty};
    result.pairs = std::move(pairs);
    return result;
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
        const Transform t = MakeTransform(mr.alignment.rotation, mr.alignment.tx, mr.alignment.ty);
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
