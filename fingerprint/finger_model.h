// A simulated finger: its ridge pattern on a master canvas and the minutiae
// found in it. Built once per (seed, finger) and shared read-only by captures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "feature_set.h"
#include "orientation_field.h"

namespace halvard::fingerprint {

struct FingerModel {
    static constexpr int kWidth = 336;   // master canvas, pixels at 500 dpi
    static constexpr int kHeight = 448;

    // Ridge field in [-1, 1] per master pixel, row-major; negative is ridge.
    std::vector<float> ridge;
    // The finger pad: an ellipse on the master canvas.
    float padCx = 0, padCy = 0, padRx = 0, padRy = 0;
    float ridgePeriod = 9.0f;  // pixels
    std::vector<Minutia> minutiae;  // master coordinates, weight = quality
    OrientationField flow;          // ridge flow of the pad, master coordinates

    float RidgeAt(float x, float y) const;  // bilinear, 1 (valley) outside the canvas
};

std::shared_ptr<const FingerModel> BuildFingerModel(uint64_t seed, int32_t finger);

// Process-wide cache of recently used fingers (thread-safe).
std::shared_ptr<const FingerModel> CachedFingerModel(uint64_t seed, int32_t finger);

}  // namespace halvard::fingerprint
