/*
 * Builds the widened convex hull of the minutiae's distinct positions and tells whether a point
 * lies in it. The constructor sorts and dedupes the points and keeps a bounding box grown by
 * kMargin for a quick reject. It then turns each hull side into a half-plane pushed out by
 * kMargin. With fewer than three points, or all of them on one line, it keeps the points instead,
 * and Contains tests the distance to each.
 */
#include "seen_area.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvard::fingerprint {

SeenArea::SeenArea(std::span<const GraphMinutia> minutiae) {
    std::vector<std::pair<float, float>> p;
    p.reserve(minutiae.size());
    for (const GraphMinutia& q : minutiae) p.emplace_back(q.x, q.y);
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.empty()) return;
    minX_ = p.front().first - kMargin, maxX_ = p.back().first + kMargin;
    minY_ = maxY_ = p.front().second;
    for (const auto& q : p) minY_ = std::min(minY_, q.second), maxY_ = std::max(maxY_, q.second);
    minY_ -= kMargin, maxY_ += kMargin;
    if (p.size() < 3) {
        points_ = std::move(p);
        return;
    }
    // Andrew's monotone chain.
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
    // The last point pushed repeats the first, so it is dropped.
    h.resize(k - 1);
    if (h.size() < 3) {  // all on one line
        points_ = std::move(p);
        return;
    }
    for (size_t i = 0; i < h.size(); ++i) {
        const auto& a = h[i];
        const auto& b = h[(i + 1) % h.size()];
        // Inside (counter-clockwise): (b - a) x (q - a) >= -margin * |b - a|.
        const float ex = b.first - a.first, ey = b.second - a.second;
        const float length = std::hypot(ex, ey);
        // On a counter-clockwise hull an inside point gives ey*x - ex*y <= ey*ax - ex*ay, and
        // adding kMargin times the side's length moves that line kMargin outward.
        sides_.push_back({ey, -ex, ey * a.first - ex * a.second + kMargin * length});
    }
}

bool SeenArea::Contains(float x, float y) const {
    if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_) return false;
    if (!points_.empty())
        return std::any_of(points_.begin(), points_.end(), [&](const auto& q) { return std::hypot(x - q.first, y - q.second) <= kMargin; });
    for (const HalfPlane& s : sides_)
        if (s.a * x + s.b * y > s.c) return false;
    return true;
}

}  // namespace halvard::fingerprint
