// Procedural drawing of the application icon. Every shape is an anti-aliased
// distance field evaluated once per pixel, in coordinates where the icon spans
// 0..1, so any size renders the same picture.
#include "resources/app_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace res {
namespace {

struct Colour {
    double r, g, b, a;
};

Colour Mix(Colour under, Colour over, double coverage) {
    // Straight-alpha "over" of a partially covering layer.
    const double a = over.a * coverage;
    const double outA = a + under.a * (1 - a);
    if (outA <= 0) return {0, 0, 0, 0};
    auto channel = [&](double u, double o) { return (o * a + u * under.a * (1 - a)) / outA; };
    return {channel(under.r, over.r), channel(under.g, over.g), channel(under.b, over.b), outA};
}

std::uint32_t Pack(Colour c) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Signed distance to a rounded square centred at 0.5 (negative inside).
double RoundedSquareDistance(double x, double y, double halfSide, double cornerRadius) {
    const double qx = std::abs(x - 0.5) - (halfSide - cornerRadius);
    const double qy = std::abs(y - 0.5) - (halfSide - cornerRadius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - cornerRadius;
}

// Coverage of a shape whose edge is `distance` away (in icon units), one pixel of blur.
double Coverage(double distance, double pixel) { return std::clamp(0.5 - distance / pixel, 0.0, 1.0); }

// The fingerprint: ridges are concentric ovals around a core a little below the
// centre. The print is cut off flat at the bottom, where a finger leaves the
// sensor; the two innermost ridges open downwards into the core's loop; every
// outer ridge is broken once (a ridge ending), each at an angle of its own, so
// the rings read as skin rather than as a target.
struct Fingerprint {
    double centreX = 0.5;
    double centreY = 0.5;
    double aspect = 0.8;      // ovals taller than wide
    double spacing;           // ridge to ridge
    double ridgeWidth;        // stroke width
    double outerRadius = 0.34;
    double bottomCut = 0.25;  // below the core

    // Signed distance from (x, y) to the nearest ridge stroke, in icon units.
    double Distance(double x, double y) const {
        const double dx = (x - centreX) / aspect;
        const double dy = y - centreY;
        const double r = std::hypot(dx, dy);
        const double ring = std::max(1.0, std::round(r / spacing));
        if (ring * spacing > outerRadius) return 1.0;
        const double angle = std::atan2(dy, dx);  // 0 right, +pi/2 down
        const double fromDown = std::abs(angle - std::numbers::pi / 2);
        if (ring <= 2 && fromDown < 0.45) return 1.0;
        const double gapAt = std::fmod(ring * 2.39996 + 1.0, 2 * std::numbers::pi) - std::numbers::pi;
        double gapDistance = std::abs(angle - gapAt);
        gapDistance = std::min(gapDistance, 2 * std::numbers::pi - gapDistance);
        if (ring > 2 && gapDistance < 0.2) return 1.0;
        const double stroke = std::abs(r - ring * spacing) - ridgeWidth / 2;
        return std::max(stroke, dy - bottomCut);  // intersect with the flat bottom edge
    }
};

}  // namespace

std::vector<std::uint32_t> AppIconArgb(int size) {
    if (size < 1 || size > kMaxIconSize) return {};
    const double pixel = 1.0 / size;
    // At small sizes fewer, thicker ridges: each needs two to three pixels to stay distinct.
    Fingerprint print{.spacing = std::max(0.058, 2.6 * pixel), .ridgeWidth = std::max(0.024, 1.3 * pixel)};

    const Colour top{0.13, 0.52, 0.62, 1};
    const Colour bottom{0.05, 0.22, 0.36, 1};
    const Colour ridge{0.93, 0.98, 1.0, 1};
    const Colour rim{1, 1, 1, 0.35};

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            const double x = (col + 0.5) * pixel;
            const double y = (row + 0.5) * pixel;
            const double square = RoundedSquareDistance(x, y, 0.47, 0.18);
            const double t = std::clamp((y - 0.03) / 0.94, 0.0, 1.0);
            Colour fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, 1};
            Colour c = Mix({0, 0, 0, 0}, fill, Coverage(square, pixel));
            // A thin light rim lifts the tile off dark backgrounds.
            c = Mix(c, rim, Coverage(std::abs(square + 0.6 * pixel) - 0.5 * pixel, pixel) * (size >= 32 ? 1 : 0));
            c = Mix(c, ridge, Coverage(print.Distance(x, y), pixel));
            pixels[static_cast<std::size_t>(row) * size + col] = Pack(c);
        }
    }
    return pixels;
}

}  // namespace res
