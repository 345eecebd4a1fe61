#include "minutia_features.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <numbers>
#include <vector>

namespace halvard::fprint {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kOrientationRadius = 9;     // window of the gradient average, pixels
constexpr float kOrientationSigma = 5.0f;
// A block carries ridges when its grey-level spread reaches a share of the
// spread of the image's clearest blocks (readers differ tenfold in contrast),
// within fixed bounds: never below what sensor noise alone gives, never above
// what any clear ridge pattern reaches.
constexpr float kRidgeSpreadShare = 0.35f;
constexpr float kRidgeStdFloor = 6.0f;
constexpr float kRidgeStdCeiling = 14.0f;
constexpr float kClearBlocksQuantile = 0.9f;
constexpr int kImageMargin = 10;          // pixels kept clear of the image border
// Tracing a minutia: the pixels of its ridge or valley between these
// distances (steps through touching pixels) from it give the direction it
// comes from. Nearer ones still bend round the minutia's tip; farther ones may
// reach the next minutia.
constexpr int kTraceFrom = 6;
constexpr int kTraceTo = 12;

float Grey(const GreyImage& image, int x, int y) {
    x = std::clamp(x, 0, image.size.width - 1);
    y = std::clamp(y, 0, image.size.height - 1);
    return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.size.width) + static_cast<size_t>(x)];
}

float Bilinear(const GreyImage& image, float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float ax = x - fx, ay = y - fy;
    const float top = Grey(image, ix, iy) * (1 - ax) + Grey(image, ix + 1, iy) * ax;
    const float bottom = Grey(image, ix, iy + 1) * (1 - ax) + Grey(image, ix + 1, iy + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

// Mean grey along a band from `from` to `to` pixels from the point in
// direction (ux, uy), one pixel to either side of its centre line: the
// detector's position may lie a pixel beside the ridge's middle.
float MeanAlong(const GreyImage& image, float x, float y, float ux, float uy, float from, float to) {
    float sum = 0;
    int n = 0;
    for (float t = from; t <= to; t += 1.0f)
        for (float side = -1.0f; side <= 1.0f; side += 1.0f, ++n) sum += Bilinear(image, x + t * ux - side * uy, y + t * uy + side * ux);
    return n ? sum / static_cast<float>(n) : 0.0f;
}

float RidgeSpreadThreshold(std::vector<float> spreads) {
    if (spreads.empty()) return kRidgeStdCeiling;
    const auto clear = spreads.begin() + static_cast<std::ptrdiff_t>(static_cast<float>(spreads.size() - 1) * kClearBlocksQuantile);
    std::nth_element(spreads.begin(), clear, spreads.end());
    return std::clamp(*clear * kRidgeSpreadShare, kRidgeStdFloor, kRidgeStdCeiling);
}

}  // namespace

MinutiaShape ReadMinutiaShape(const GreyImage& image, float x, float y) {
    // Ridge orientation: the average of the doubled gradient angles around the
    // point, weighted by a Gaussian, is perpendicular to the ridges.
    double gxx = 0, gyy = 0, gxy = 0;
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -kOrientationRadius; dy <= kOrientationRadius; ++dy) {
        for (int dx = -kOrientationRadius; dx <= kOrientationRadius; ++dx) {
            const int px = cx + dx, py = cy + dy;
            const float gx = (Grey(image, px + 1, py) - Grey(image, px - 1, py)) * 0.5f;
            const float gy = (Grey(image, px, py + 1) - Grey(image, px, py - 1)) * 0.5f;
            const float w = std::exp(-static_cast<float>(dx * dx + dy * dy) / (2 * kOrientationSigma * kOrientationSigma));
            gxx += w * gx * gx;
            gyy += w * gy * gy;
            gxy += w * gx * gy;
        }
    }
    const double energy = gxx + gyy;
    MinutiaShape shape;
    if (energy <= 0) return shape;
    const float gradient = 0.5f * static_cast<float>(std::atan2(2 * gxy, gxx - gyy));
    const float ridge = gradient + kPi / 2;
    shape.clarity = static_cast<float>(std::sqrt((gxx - gyy) * (gxx - gyy) + 4 * gxy * gxy) / energy);

    // Along the ridge line through the point, the single ridge is dark on one
    // side; the other side is the valley an ending opens into, or the valley
    // between the two branches of a bifurcation. The direction points there.
    float ux = std::cos(ridge), uy = std::sin(ridge);
    const float ahead = MeanAlong(image, x, y, ux, uy, 3, 9);
    const float behind = MeanAlong(image, x, y, -ux, -uy, 3, 9);
    if (behind > ahead) {
        ux = -ux;
        uy = -uy;
    }
    shape.direction = fingerprint::NormalizeDirection(std::atan2(uy, ux));

    // A bifurcation's branches run close beside that valley; an ending's
    // neighbours are a whole ridge period away.
    const float nx = -uy, ny = ux;
    float centre = 0, beside = 0;
    for (float t = 4; t <= 7; t += 1.0f) {
        const float px = x + t * ux, py = y + t * uy;
        centre += Bilinear(image, px, py);
        beside += 0.5f * (Bilinear(image, px + 3 * nx, py + 3 * ny) + Bilinear(image, px - 3 * nx, py - 3 * ny));
    }
    shape.bifurcation = centre - beside > 4 * 20.0f;
    return shape;
}

std::optional<MinutiaShape> TraceMinutiaShape(std::span<const uint8_t> ridges, fingerprint::ImageSize size, int x, int y) {
    if (x < 0 || y < 0 || x >= size.width || y >= size.height || ridges.size() < size.Pixels()) return std::nullopt;
    const auto at = [&](int px, int py) { return ridges[static_cast<size_t>(py) * static_cast<size_t>(size.width) + static_cast<size_t>(px)] != 0; };
    const bool ridge = at(x, y);
    // Breadth-first through the 8-connected pixels of the minutia's colour,
    // at most kTraceTo steps away.
    constexpr int kReach = kTraceTo + 1, kSide = 2 * kReach + 1;
    std::array<int8_t, kSide * kSide> steps;
    steps.fill(-1);
    std::array<std::pair<int8_t, int8_t>, kSide * kSide> queue;
    size_t head = 0, tail = 0;
    queue[tail++] = {0, 0};
    steps[kReach * kSide + kReach] = 0;
    double sumX = 0, sumY = 0;
    int far = 0;
    while (head < tail) {
        const auto [dx, dy] = queue[head++];
        const int step = steps[static_cast<size_t>((dy + kReach) * kSide + dx + kReach)];
        if (step >= kTraceFrom) {
            sumX += dx;
            sumY += dy;
            ++far;
        }
        if (step >= kTraceTo) continue;
        for (int ey = -1; ey <= 1; ++ey) {
            for (int ex = -1; ex <= 1; ++ex) {
                const int nx = dx + ex, ny = dy + ey;
                const int px = x + nx, py = y + ny;
                if ((ex == 0 && ey == 0) || px < 0 || py < 0 || px >= size.width || py >= size.height || at(px, py) != ridge) continue;
                int8_t& seen = steps[static_cast<size_t>((ny + kReach) * kSide + nx + kReach)];
                if (seen >= 0) continue;
                seen = static_cast<int8_t>(step + 1);
                queue[tail++] = {static_cast<int8_t>(nx), static_cast<int8_t>(ny)};
            }
        }
    }
    if (far == 0) return std::nullopt;
    MinutiaShape shape;
    shape.bifurcation = !ridge;
    shape.direction = fingerprint::NormalizeDirection(static_cast<float>(std::atan2(-sumY / far, -sumX / far)));
    return shape;
}

ContactArea::ContactArea(const GreyImage& image)
    : size_(image.size), blocksX_((image.size.width + kBlock - 1) / kBlock), blocksY_((image.size.height + kBlock - 1) / kBlock) {
    std::vector<float> spreads(static_cast<size_t>(blocksX_) * static_cast<size_t>(blocksY_), 0.0f);
    for (int by = 0; by < blocksY_; ++by) {
        for (int bx = 0; bx < blocksX_; ++bx) {
            double sum = 0, sum2 = 0;
            int n = 0;
            for (int y = by * kBlock; y < std::min(size_.height, (by + 1) * kBlock); ++y) {
                for (int x = bx * kBlock; x < std::min(size_.width, (bx + 1) * kBlock); ++x, ++n) {
                    const double g = Grey(image, x, y);
                    sum += g;
                    sum2 += g * g;
                }
            }
            const double mean = n ? sum / n : 0;
            const double spread = n ? std::sqrt(std::max(0.0, sum2 / n - mean * mean)) : 0;
            spreads[static_cast<size_t>(by * blocksX_ + bx)] = static_cast<float>(spread);
        }
    }
    const float threshold = RidgeSpreadThreshold(spreads);
    ridged_.assign(spreads.size(), 0);
    for (size_t i = 0; i < spreads.size(); ++i) ridged_[i] = spreads[i] >= threshold ? 1 : 0;
}

bool ContactArea::Inside(int x, int y) const {
    if (x < kImageMargin || y < kImageMargin || x >= size_.width - kImageMargin || y >= size_.height - kImageMargin) return false;
    return ridged_[static_cast<size_t>((y / kBlock) * blocksX_ + x / kBlock)] != 0;
}

fingerprint::FeatureSet CaptureFeatures(const GreyImage& image, const DetectedMinutiae& detected, Placement placement,
                                        fingerprint::ImageSize frame) {
    std::vector<fingerprint::Minutia> minutiae;
    if (!image.size.Valid() || image.pixels.size() < image.size.Pixels()) return fingerprint::MakeCaptureFeatures({});
    const ContactArea area(image);
    for (const MinutiaPosition& p : detected.positions) {
        if (!area.Inside(p.x, p.y)) continue;
        const int fx = p.x + placement.dx, fy = p.y + placement.dy;
        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
        MinutiaShape shape = ReadMinutiaShape(image, static_cast<float>(p.x), static_cast<float>(p.y));
        if (const auto traced = TraceMinutiaShape(detected.ridges, image.size, p.x, p.y)) {
            shape.direction = traced->direction;
            shape.bifurcation = traced->bifurcation;
        }
        fingerprint::Minutia m;
        m.x = static_cast<float>(fx);
        m.y = static_cast<float>(fy);
        m.direction = shape.direction;
        m.bifurcation = shape.bifurcation;
        m.weight = static_cast<uint8_t>(std::clamp(std::lround(shape.clarity * 127.0f), 0L, 127L));
        minutiae.push_back(m);
    }
    const auto ridged = [&](int fx, int fy) {
        return fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height && area.Inside(fx - placement.dx, fy - placement.dy);
    };
    return fingerprint::MakeCaptureFeatures(std::move(minutiae),
                                            fingerprint::FieldOfPicture(image.pixels, image.size, fingerprint::kFlowBlock, placement.dx, placement.dy, ridged));
}

}  // namespace halvard::fprint
