#include "resources/app_icon_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace res {

IconShape AppIconShape(double pixel) {
    IconShape shape;
    shape.spacing = std::max(shape.spacing, 2.6 * pixel);
    shape.ridgeWidth = std::max(shape.ridgeWidth, 1.3 * pixel);
    constexpr double kOuterRadius = 0.34;
    constexpr double kPi = std::numbers::pi;
    // The two innermost ridges open downwards into the core's loop; every outer
    // ridge is broken once (a ridge ending), each at an angle of its own (golden
    // angle steps), so the rings read as skin rather than as a target.
    for (int k = 1; k * shape.spacing <= kOuterRadius; ++k) {
        const double radius = k * shape.spacing;
        if (k <= 2)
            shape.ridges.push_back({radius, kPi / 2, 0.45});
        else
            shape.ridges.push_back({radius, std::fmod(k * 2.39996 + 1.0, 2 * kPi) - kPi, 0.2});
    }
    return shape;
}

}  // namespace res
