#include "seen_area.h"

#include <algorithm>
#include <cmath>

namespace halvard::fingerprint {

SeenArea::SeenArea(std::span<const CentredMinutia> minutiae) {
    std::vector<std::pair<float, float>> p;
    p.reserve(minutiae.size());
    for (const CentredMinutia& q : minutiae) p.emplace_back(q.x, q.y);
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) {
        hull_ = p;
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
    h.resize(k - 1);
    hull_ = std::move(h);
    edgeLength_.reserve(hull_.size());
    for (size_t i = 0; i < hull_.size(); ++i) {
        const auto& a = hull_[i];
        const auto& b = hull_[(i + 1) % hull_.size()];
        edgeLength_.push_back(std::hypot(b.first - a.first, b.second - a.second));
    }
}

bool SeenArea::Contains(float x, float y) const {
    if (hull_.size() < 3) {
        return std::any_of(hull_.begin(), hull_.end(), [&](const auto& h) { return std::hypot(x - h.first, y - h.second) <= kMargin; });
    }
    for (size_t i = 0; i < hull_.size(); ++i) {
        const auto& a = hull_[i];
        const auto& b = hull_[(i + 1) % hull_.size()];
        const float c = (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
        if (c < -kMargin * edgeLength_[i]) return false;  // farther than the margin outside this edge
    }
    return true;
}

}  // namespace halvard::fingerprint
