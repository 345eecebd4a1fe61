// The area a feature set was seen in, as far as its minutiae show it: their
// convex hull, widened by a margin. A reader's image rarely covers the whole
// frame (narrow swipes, partial contact, a turned finger), so only the part
// where minutiae were found can tell whether a minutia should be there.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "centred_minutia.h"

namespace halvard::fingerprint {

class SeenArea {
public:
    explicit SeenArea(std::span<const CentredMinutia> minutiae);
    bool Contains(float x, float y) const;

    static constexpr float kMargin = 8.0f;

private:
    std::vector<std::pair<float, float>> hull_;  // counter-clockwise in (x, y)
    std::vector<float> edgeLength_;
};

}  // namespace halvard::fingerprint
