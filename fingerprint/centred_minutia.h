// A minutia as the matcher sees it: relative to the centre of the capture
// frame, so that rotations turn a print about the middle of the reader.
#pragma once

#include <numbers>
#include <vector>

#include "feature_set.h"
#include "image_size.h"

namespace halvard::fingerprint {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDeg = kPi / 180.0f;

struct CentredMinutia {
    float x = 0, y = 0;
    float dir = 0;  // radians, [0, 2*pi)
};

inline std::vector<CentredMinutia> Centred(const FeatureSet& set, ImageSize frame) {
    std::vector<CentredMinutia> out;
    out.reserve(set.minutiae.size());
    for (const Minutia& m : set.minutiae) out.push_back({m.x - frame.CentreX(), m.y - frame.CentreY(), m.direction});
    return out;
}

}  // namespace halvard::fingerprint
