/*
 * Simulates one capture. RandomPose draws where and how the finger lands, optionally forced into a
 * swipe verdict. RenderImage draws the grey ridge image under that pose, and CaptureFeatures lists
 * the minutiae a sensor would report for it. Mapping ties sensor pixels to the finger's master
 * coordinates by rotating about the image centre. Contact confines both the ink and the minutiae
 * to the pressed part of the pad, an ellipse that grows with pressure.
 */
#include "capture_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "rng.h"

namespace halvard::sim {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kCentreX = kImageWidth / 2.0f;
constexpr float kCentreY = kImageHeight / 2.0f;

// Maps sensor pixels to master coordinates and back.
struct Mapping {
    // c and s are the cosine and sine of the pose rotation; (ox, oy) is the master point under the
    // image centre, which is the pad centre moved back by the pose offset.
    float c, s, ox, oy;  // master = (ox, oy) + R * (sensor - centre)
    Mapping(const FingerModel& f, const Pose& p)
        : c(std::cos(p.rotation)), s(std::sin(p.rotation)), ox(f.padCx - p.dx), oy(f.padCy - p.dy) {}
    void ToMaster(float x, float y, float& u, float& v) const {
        const float rx = x - kCentreX, ry = y - kCentreY;
        u = ox + c * rx - s * ry;
        v = oy + s * rx + c * ry;
    }
    // Inverse of ToMaster: it subtracts the origin and applies the transposed rotation, so a round
    // trip returns the start point up to rounding.
    void ToSensor(float u, float v, float& x, float& y) const {
        const float ru = u - ox, rv = v - oy;
        x = kCentreX + c * ru + s * rv;
        y = kCentreY - s * ru + c * rv;
    }
};

// Contact with the sensor: 1 inside the pressed part of the pad, fading to 0 at its edge.
float Contact(const FingerModel& f, const Pose& p, float u, float v) {
    // The ellipse is 78% of the pad radii at pressure 0 and the full radii at pressure 1. The
    // factor 7 makes the edge a thin ramp: contact is 1 up to a normalized squared radius of 6/7
    // (about 0.857) and 0 from 1 outwards.
    const float scale = 0.78f + 0.22f * p.pressure;
    const float ex = (u - f.padCx) / (f.padRx * scale), ey = (v - f.padCy) / (f.padRy * scale);
    return std::clamp((1.0f - (ex * ex + ey * ey)) * 7.0f, 0.0f, 1.0f);
}

}  // namespace

Pose RandomPose(Rng& rng, int32_t verdict) {
    Pose p;
    p.dx = static_cast<float>(std::clamp(rng.Normal(12.0), -30.0, 30.0));
    p.dy = static_cast<float>(std::clamp(rng.Normal(14.0), -34.0, 34.0));
    p.rotation = static_cast<float>(std::clamp(rng.Normal(6.0), -14.0, 14.0)) * kPi / 180.0f;
    p.pressure = static_cast<float>(rng.Uniform(0.4, 1.0));
    p.noise = static_cast<float>(rng.Uniform(4.0, 9.0));
    // Verdicts follow HalvardSwipeVerdict. 3 and 4 push the finger far right or left, 5 lowers
    // contrast and raises noise, 6 cuts 45–60% off the bottom, and 7 wets it at full pressure. Any
    // other value, 1 and 2 included, keeps the ordinary pose.
    switch (verdict) {
    case 3: p.dx = static_cast<float>(rng.Uniform(95, 125)); break;
    case 4: p.dx = -static_cast<float>(rng.Uniform(95, 125)); break;
    case 5: p.contrast = 0.35f; p.noise = 26.0f; break;
    case 6: p.cutBottom = static_cast<float>(rng.Uniform(0.45, 0.6)); break;
    case 7: p.wetness = static_cast<float>(rng.Uniform(0.7, 1.0)); p.pressure = 1.0f; break;
    default: break;
    }
    return p;
}

void RenderImage(const FingerModel& finger, const Pose& pose, uint64_t noiseSeed, std::span<uint8_t, kImagePixels> pixels) {
    // Ink per ridge value: heavier pressure and wetness widen the ridges.
    std::array<float, 257> ink{};
    // Ink falls to half the contrast at r = bias and is heavier below it, so a larger bias inks
    // more of the ridge range. Pressure 1 on a dry finger gives bias 0.2.
    const float bias = -0.25f + 0.45f * pose.pressure + 0.6f * pose.wetness;
    // 257 entries cover index (r + 1) * 128 for r from -1 to 1, where r = 1 gives index 256.
    for (int i = 0; i <= 256; ++i) {
        const float r = static_cast<float>(i) / 128.0f - 1.0f;
        ink[static_cast<size_t>(i)] = pose.contrast / (1.0f + std::exp((r - bias) * 7.0f));
    }
    const Mapping map(finger, pose);
    Rng rng(noiseSeed);
    const float background = 232.0f;
    const float depth = 200.0f;
    const int touchedRows = static_cast<int>(static_cast<float>(kImageHeight) * (1.0f - pose.cutBottom));
    const int noiseSpan = std::max(1, static_cast<int>(pose.noise * 2));
    uint64_t bits = 0;
    int bitsLeft = 0;
    for (int y = 0; y < kImageHeight; ++y) {
        float u, v;
        map.ToMaster(0, static_cast<float>(y), u, v);
        // Only the row start is mapped. Each step in x adds (c, s) in master space, which is the
        // rotation's first column.
        for (int x = 0; x < kImageWidth; ++x, u += map.c, v += map.s) {
            float grey = background;
            if (y < touchedRows) {
                const float contact = Contact(finger, pose, u, v);
                if (contact > 0) {
                    const float r = std::clamp(finger.RidgeAt(u, v), -1.0f, 1.0f);
                    grey -= contact * depth * ink[static_cast<size_t>((r + 1.0f) * 128.0f)];
                    grey -= contact * 14.0f;  // skin between the ridges still shades a little
                }
            }
            // Each 64-bit draw feeds four pixels at 16 bits each.
            if (bitsLeft < 16) {
                bits = rng.Next();
                bitsLeft = 64;
            }
            // The sum of two values in 0..noiseSpan-1, minus noiseSpan, lies in
            // -noiseSpan..noiseSpan-2; noise 4 gives a span of 8 and offsets from -8 to 6.
            const int n = static_cast<int>(bits & 0xFF) % noiseSpan + static_cast<int>((bits >> 8) & 0xFF) % noiseSpan - noiseSpan;
            bits >>= 16;
            bitsLeft -= 16;
            pixels[static_cast<size_t>(y * kImageWidth + x)] = static_cast<uint8_t>(std::clamp(grey + static_cast<float>(n), 0.0f, 255.0f));
        }
    }
}

FeatureSet CaptureFeatures(const FingerModel& finger, const Pose& pose, Rng& rng) {
    FeatureSet set;
    set.kind = FeatureKind::Capture;
    const Mapping map(finger, pose);
    const float margin = 6.0f;
    const float touchedBottom = static_cast<float>(kImageHeight) * (1.0f - pose.cutBottom) - margin;
    const double dropRate = pose.contrast < 0.5f ? 0.45 : (pose.wetness > 0.5f ? 0.35 : 0.08 + 0.08 * (1.0 - pose.pressure));
    for (const Minutia& m : finger.minutiae) {
        // Only minutiae where contact is at least 0.9 count. They are then kept only inside the
        // margin and above touchedBottom in sensor pixels.
        if (Contact(finger, pose, m.x, m.y) < 0.9f) continue;
        float x, y;
        map.ToSensor(m.x, m.y, x, y);
        if (x < margin || y < margin || x > kImageWidth - margin || y > touchedBottom) continue;
        if (rng.Uniform() < dropRate) continue;
        Minutia c = m;
        c.x = x + static_cast<float>(rng.Normal(1.2));
        c.y = y + static_cast<float>(rng.Normal(1.2));
        // Directions turn by minus the pose rotation, matching the rotation that ToSensor applies.
        c.direction = NormalizeDirection(m.direction - pose.rotation + static_cast<float>(rng.Normal(0.06)));
        c.weight = static_cast<uint8_t>(std::clamp(static_cast<int>(m.weight) + static_cast<int>(rng.Normal(8.0)), 10, 100));
        set.minutiae.push_back(c);
    }
    // A few spurious minutiae, as every extractor reports.
    const int spurious = rng.UniformInt(0, pose.contrast < 0.5f ? 8 : 3);
    for (int i = 0; i < spurious; ++i) {
        Minutia c;
        c.x = static_cast<float>(rng.Uniform(margin, kImageWidth - margin));
        c.y = static_cast<float>(rng.Uniform(margin, std::max<double>(margin + 1, touchedBottom)));
        c.direction = static_cast<float>(rng.Uniform(0, 2 * kPi));
        c.bifurcation = rng.Uniform() < 0.5;
        c.weight = static_cast<uint8_t>(rng.UniformInt(10, 45));
        set.minutiae.push_back(c);
    }
    // The best minutiae first, so that the 500-byte limit drops the weakest.
    std::stable_sort(set.minutiae.begin(), set.minutiae.end(), [](const Minutia& a, const Minutia& b) { return a.weight > b.weight; });
    // stable_sort keeps the earlier order among equal weights, so a finger minutia outranks a
    // spurious one of the same weight when the list is cut to kMaxMinutiae.
    if (set.minutiae.size() > static_cast<size_t>(kMaxMinutiae)) set.minutiae.resize(static_cast<size_t>(kMaxMinutiae));
    return set;
}

}  // namespace halvard::sim
