// The area a feature set was seen in, as far as its minutiae show it: their
// convex hull, widened by a margin. A reader's image rarely covers the whole
// frame (narrow swipes, partial contact, a turned finger), so only the part
// where minutiae were found can tell whether a minutia should be there.
#pragma once

#include <span>
#include <vector>

#include "minutia_graph.h"

namespace halvard::fingerprint {

class SeenArea {
public:
    explicit SeenArea(std::span<const GraphMinutia> minutiae);
    bool Contains(float x, float y) const;

    static constexpr float kMargin = 10.0f;

private:
    // Each side of the hull as a half-plane a * x + b * y <= c (margin included).
    struct HalfPlane {
        float a, b, c;
    };
    std::vector<HalfPlane> sides_;
    std::vector<std::pair<float, float>> points_;  // fewer than three: the points themselves
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // the widened bounding box
};

}  // namespace halvard::fingerprint
