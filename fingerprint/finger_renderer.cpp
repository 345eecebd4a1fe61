/*
 * Draws one grey capture. Each frame pixel is mapped to the master canvas by the pose and darkened
 * by contact times the ink for the ridge value there. It then gets noise from an Rng seeded with
 * noiseSeed, so the same inputs give the same image. The ink curve is tabulated once per call, and
 * noise bits are consumed 16 at a time from 64-bit draws. RenderFinger fetches the shared model
 * from the cache and draws it.
 */
#include "finger_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "rng.h"

namespace halvard::fingerprint {

bool RenderImage(const FingerModel& finger, const Pose& pose, uint64_t noiseSeed, ImageSize frame, std::span<uint8_t> pixels) {
    if (!frame.Valid() || pixels.size() < frame.Pixels()) return false;
    // Ink per ridge value: heavier pressure and wetness widen the ridges.
    std::array<float, 257> ink{};
    // Ink is a falling logistic in the ridge value, centred on bias and scaled by contrast.
    // Pressure 0.7 on a dry finger gives bias 0.065. More pressure or wetness raises bias, which
    // inks part of the valleys too.
    const float bias = -0.25f + 0.45f * pose.pressure + 0.6f * pose.wetness;
    for (int i = 0; i <= 256; ++i) {
        const float r = static_cast<float>(i) / 128.0f - 1.0f;
        ink[static_cast<size_t>(i)] = pose.contrast / (1.0f + std::exp((r - bias) * 7.0f));
    }
    const PoseMapping map(finger, pose, frame);
    Rng rng(noiseSeed);
    const float background = 232.0f;
    const float depth = 200.0f;
    // Rows from touchedRows down get only background and noise, never finger.
    const int touchedRows = static_cast<int>(static_cast<float>(frame.height) * (1.0f - pose.cutBottom));
    const int noiseSpan = std::max(1, static_cast<int>(pose.noise * 2));
    uint64_t bits = 0;
    int bitsLeft = 0;
    for (int y = 0; y < frame.height; ++y) {
        float u, v;
        map.ToMaster(0, static_cast<float>(y), u, v);
        uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        // One pixel right in the frame adds (c, s) in master coordinates, so u and v are stepped
        // instead of mapped for each pixel.
        for (int x = 0; x < frame.width; ++x, u += map.c, v += map.s) {
            float grey = background;
            if (y < touchedRows) {
                const float contact = Contact(finger, pose, u, v);
                if (contact > 0) {
                    const float r = std::clamp(finger.RidgeAt(u, v), -1.0f, 1.0f);
                    // (r + 1) * 128 spans 0..256, hence 257 table entries; r = 1 reads index 256.
                    grey -= contact * depth * ink[static_cast<size_t>((r + 1.0f) * 128.0f)];
                    grey -= contact * 14.0f;  // skin between the ridges still shades a little
                }
            }
            // Refills when fewer than 16 bits remain; with 64-bit draws that happens every fourth
            // pixel.
            if (bitsLeft < 16) {
                bits = rng.Next();
                bitsLeft = 64;
            }
            // Two bytes give two values in [0, noiseSpan), minus noiseSpan. For noise 6, the span
            // is 12 and n falls in -12..10.
            const int n = static_cast<int>(bits & 0xFF) % noiseSpan + static_cast<int>((bits >> 8) & 0xFF) % noiseSpan - noiseSpan;
            bits >>= 16;
            bitsLeft -= 16;
            row[x] = static_cast<uint8_t>(std::clamp(grey + static_cast<float>(n), 0.0f, 255.0f));
        }
    }
    return true;
}

bool RenderFinger(uint64_t seed, int32_t finger, const Pose& pose, uint64_t noiseSeed, ImageSize frame, std::span<uint8_t> pixels) {
    // Checked before the cache lookup, so bad arguments never cause a model to be built.
    if (!frame.Valid() || pixels.size() < frame.Pixels()) return false;
    return RenderImage(*CachedFingerModel(seed, finger), pose, noiseSeed, frame, pixels);
}

}  // namespace halvard::fingerprint
