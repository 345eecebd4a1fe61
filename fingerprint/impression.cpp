/*
 * Renders one simulated impression of a grey source picture by pulling each canvas pixel backwards
 * through the pose. The elastic stretch moves the canvas point, and the inverse of
 * SourceToImpression finds the source point. The source is then sampled bilinearly, or left white
 * where it is lifted or off the picture. The float canvas is blurred and noised into 8-bit pixels.
 * DrawImpressionPose turns one seed into a pose, and MakeImpression ties pose and noise to that
 * one seed, so the same seed and range give the same image.
 */
#include "impression.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rng.h"

namespace halvard::fingerprint {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The skin stretch: two smooth waves per axis over the canvas, wavelengths
// of about a finger's width, so ridges bend but never fold.
struct ElasticField {
    // Half the peak, because each axis adds two sines, which keeps the offset on each axis within
    // the peak.
    float amplitude;
    const float* phase;
    float kx, ky;

    // Angular frequency of 0.8 waves across the canvas: a 400-pixel-wide canvas gets kx = 2π/500,
    // a 500-pixel wavelength. The max with 1 keeps a zero size from dividing by zero.
    ElasticField(float peak, const float* phases, ImageSize canvas)
        : amplitude(peak * 0.5f), phase(phases), kx(2.0f * kPi / static_cast<float>(std::max(canvas.width, 1)) * 0.8f),
          ky(2.0f * kPi / static_cast<float>(std::max(canvas.height, 1)) * 0.8f) {}

    void Displace(float x, float y, float& ox, float& oy) const {
        // Each offset mixes one wave along a single axis with one slanted wave; phase must point
        // to at least four values, such as the pose's elasticPhase.
        ox = amplitude * (std::sin(kx * y + phase[0]) + std::sin(kx * x * 0.7f + ky * y * 0.6f + phase[1]));
        oy = amplitude * (std::sin(ky * x + phase[2]) + std::sin(kx * x * 0.5f + ky * y * 0.9f + phase[3]));
    }
};

float Sample(const GreyImage& image, float x, float y) {
    const int w = image.size.width, h = image.size.height;
    // Points off the picture read as white paper, 255.
    if (x < 0 || y < 0 || x > static_cast<float>(w - 1) || y > static_cast<float>(h - 1)) return 255.0f;
    // The clamps make the last row and column interpolate with themselves: at x == w - 1, x0 and
    // x1 are both w - 1 and fx is 0.
    const int x0 = std::min(static_cast<int>(x), w - 1), y0 = std::min(static_cast<int>(y), h - 1);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [&](int px, int py) { return static_cast<float>(image.pixels[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]); };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

// Whether a source point lies in the lifted (untouched) band.
bool Lifted(const ImpressionPose& pose, ImageSize source, float x, float y) {
    // A zero or negative fraction lifts nothing. The band is measured in source coordinates, so it
    // turns and shifts with the print.
    if (pose.liftedFraction <= 0) return false;
    const float w = static_cast<float>(source.width), h = static_cast<float>(source.height);
    switch (pose.liftedSide) {
        // Side 0 with fraction 0.25 on a 300-pixel-wide source lifts every point with x below 75.
        case 0: return x < pose.liftedFraction * w;
        case 1: return y < pose.liftedFraction * h;
        case 2: return x > (1.0f - pose.liftedFraction) * w;
        default: return y > (1.0f - pose.liftedFraction) * h;
    }
}

// Separable Gaussian blur in place over float rows.
void Blur(std::vector<float>& grey, ImageSize size, float sigma) {
    // Sigmas under 0.2 leave the image untouched.
    if (sigma < 0.2f) return;
    // The kernel reaches three sigmas, at least one pixel: sigma 0.8 gives radius 3 and seven
    // taps, normalised below to sum to 1.
    const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float k = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        kernel[static_cast<size_t>(i + radius)] = k;
        sum += k;
    }
    for (float& k : kernel) k /= sum;
    const int w = size.width, h = size.height;
    std::vector<float> tmp(grey.size());
    const auto pass = [&](const std::vector<float>& in, std::vector<float>& out, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float acc = 0;
                for (int i = -radius; i <= radius; ++i) {
                    // Taps past the border repeat the edge pixel.
                    const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
                    acc += kernel[static_cast<size_t>(i + radius)] * in[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
                }
                out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = acc;
            }
        }
    };
    // Rows go first into tmp, then columns go back into grey, so the result lands in the caller's
    // vector.
    pass(grey, tmp, true);
    pass(tmp, grey, false);
}

}  // namespace

ImpressionPose DrawImpressionPose(const ImpressionRange& range, uint64_t seed) {
    Rng rng(seed);
    ImpressionPose pose;
    // The order of the draws is part of the result: reordering them changes every pose a seed
    // gives.
    pose.rotation = static_cast<float>(rng.Uniform(-1.0, 1.0)) * range.maxRotationDegrees * kPi / 180.0f;
    pose.dx = static_cast<float>(rng.Uniform(-1.0, 1.0)) * range.maxShiftPixels;
    pose.dy = static_cast<float>(rng.Uniform(-1.0, 1.0)) * range.maxShiftPixels;
    pose.scale = 1.0f + static_cast<float>(rng.Uniform(-1.0, 1.0)) * range.maxScale;
    pose.blurSigma = static_cast<float>(rng.Uniform(0.0, 1.0)) * range.maxBlurSigma;
    pose.liftedSide = rng.UniformInt(0, 3);
    pose.liftedFraction = static_cast<float>(rng.Uniform(0.0, 1.0)) * range.maxLiftedFraction;
    // Four phases in [0, 2π) for the elastic waves.
    for (float& phase : pose.elasticPhase) phase = static_cast<float>(rng.Uniform(0.0, 2.0 * std::numbers::pi));
    return pose;
}

void SourceToImpression(const ImpressionPose& pose, ImageSize source, ImageSize canvas, float x, float y, float& outX, float& outY) {
    const float c = std::cos(pose.rotation), s = std::sin(pose.rotation);
    // Offsets from the source centre are scaled, then turned by the matrix (c, s; -s, c). At a
    // quarter turn, a point right of centre lands above the canvas centre.
    const float rx = (x - source.CentreX()) * pose.scale, ry = (y - source.CentreY()) * pose.scale;
    // Counter-clockwise on screen, where y grows downwards.
    outX = canvas.CentreX() + pose.dx + c * rx + s * ry;
    outY = canvas.CentreY() + pose.dy - s * rx + c * ry;
}

GreyImage RenderImpression(const GreyImage& source, const ImpressionPose& pose, const ImpressionRange& range, uint64_t noiseSeed) {
    GreyImage out;
    // An invalid source size or canvas, or fewer pixels than the size claims, yields an empty
    // image.
    if (!source.size.Valid() || source.pixels.size() < source.size.Pixels() || !range.canvas.Valid()) return out;
    out.size = range.canvas;
    const ImageSize canvas = range.canvas;
    const float c = std::cos(pose.rotation), s = std::sin(pose.rotation);
    // Scales below 0.01 are held there so the division stays finite.
    const float inverseScale = 1.0f / std::max(pose.scale, 0.01f);
    const ElasticField elastic(range.elasticPixels, pose.elasticPhase, canvas);
    std::vector<float> grey(canvas.Pixels());
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            float ex = 0, ey = 0;
            // The stretch displaces the canvas point being looked up, so each output pixel reads a
            // nearby source spot.
            if (range.elasticPixels > 0) elastic.Displace(static_cast<float>(x), static_cast<float>(y), ex, ey);
            // Inverse of SourceToImpression at the stretched canvas point.
            const float qx = static_cast<float>(x) + ex - canvas.CentreX() - pose.dx;
            const float qy = static_cast<float>(y) + ey - canvas.CentreY() - pose.dy;
            // The transposed rotation, divided by the scale, undoes SourceToImpression's turn and
            // scale.
            const float sx = (c * qx - s * qy) * inverseScale + source.size.CentreX();
            const float sy = (s * qx + c * qy) * inverseScale + source.size.CentreY();
            grey[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)] =
                Lifted(pose, source.size, sx, sy) ? 255.0f : Sample(source, sx, sy);
        }
    }
    // Blur comes before noise, so the noise stays sharp per pixel.
    Blur(grey, canvas, pose.blurSigma);
    Rng rng(noiseSeed);
    out.pixels.resize(canvas.Pixels());
    for (size_t i = 0; i < grey.size(); ++i) {
        // One normal draw per pixel in row-major order, with standard deviation range.noise, then
        // rounded and clamped to 0..255.
        const float noisy = grey[i] + static_cast<float>(rng.Normal(range.noise));
        out.pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(noisy), 0L, 255L));
    }
    return out;
}

GreyImage MakeImpression(const GreyImage& source, const ImpressionRange& range, uint64_t seed) {
    // The noise seed is derived from seed, so one seed fixes both pose and noise while the two
    // draw from different seeds.
    return RenderImpression(source, DrawImpressionPose(range, seed), range, MixSeed(seed ^ 0x6E6F697365ull));
}

}  // namespace halvard::fingerprint
