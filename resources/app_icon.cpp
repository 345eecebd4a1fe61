// Rasterising the application icon's drawing. Every shape is an anti-aliased
// distance field evaluated once per pixel, in coordinates where the icon spans
// 0..1, so any size renders the same picture.
#include "resources/app_icon.h"
#include "resources/app_icon_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace res {
namespace {

using Colour = IconColour;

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

// Signed distance from (x, y) to the nearest ridge stroke of the print, in icon units.
double RidgeDistance(const IconShape& shape, double x, double y) {
    const double dx = (x - shape.centreX) / shape.aspect;
    const double dy = y - shape.centreY;
    const double r = std::hypot(dx, dy);
    const double k = std::max(1.0, std::round(r / shape.spacing));
    if (k > double(shape.ridges.size())) return 1.0;
    const IconRidge& ridge = shape.ridges[std::size_t(k) - 1];
    const double angle = std::atan2(dy, dx);  // 0 right, +pi/2 down
    double fromGap = std::abs(angle - ridge.gapCentre);
    fromGap = std::min(fromGap, 2 * std::numbers::pi - fromGap);
    if (fromGap < ridge.gapHalfWidth) return 1.0;
    const double stroke = std::abs(r - ridge.radius) - shape.ridgeWidth / 2;
    return std::max(stroke, dy - shape.bottomCut);  // intersect with the flat bottom edge
}

}  // namespace

std::vector<std::uint32_t> AppIconArgb(int size) {
    if (size < 1 || size > kMaxIconSize) return {};
    const double pixel = 1.0 / size;
    const IconShape shape = AppIconShape(pixel);
    const Colour top = shape.gradientTop;
    const Colour bottom = shape.gradientBottom;

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            const double x = (col + 0.5) * pixel;
            const double y = (row + 0.5) * pixel;
            const double square = RoundedSquareDistance(x, y, shape.tileHalfSide, shape.tileCornerRadius);
            const double t = std::clamp((y - shape.gradientStartY) / (shape.gradientEndY - shape.gradientStartY), 0.0, 1.0);
            Colour fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, 1};
            Colour c = Mix({0, 0, 0, 0}, fill, Coverage(square, pixel));
            // A thin light rim lifts the tile off dark backgrounds.
            c = Mix(c, shape.rim, Coverage(std::abs(square + 0.6 * pixel) - 0.5 * pixel, pixel) * (size >= 32 ? 1 : 0));
            c = Mix(c, shape.ridgeColour, Coverage(RidgeDistance(shape, x, y), pixel));
            pixels[static_cast<std::size_t>(row) * size + col] = Pack(c);
        }
    }
    return pixels;
}

}  // namespace res
