// One simulated capture of a finger: where and how the finger lies on the
// sensor (pose), the grey image it gives and the features read from it.
#pragma once

#include <cstdint>
#include <span>

#include "feature_set.h"
#include "finger_model.h"
#include "rng.h"

namespace halvard::sim {

// How the finger touches the sensor in one capture.
struct Pose {
    float dx = 0, dy = 0;  // shift of the pad centre from the sensor centre, pixels
    float rotation = 0;    // radians, finger relative to sensor
    float pressure = 0.7f; // 0.3 light .. 1 heavy
    float noise = 6.0f;    // grey-level noise amplitude
    float contrast = 1.0f; // 1 normal, lower for a poor image
    float wetness = 0.0f;  // 0 dry .. 1 wet (ridges merge)
    float cutBottom = 0.0f;// fraction of the image height not touched (short swipe)
};

// Random pose of a normal capture; the verdict shapes it (0 normal, 3 too
// right, 4 too left, 5 poor quality, 6 too short, 7 wet).
Pose RandomPose(Rng& rng, int32_t verdict);

// Writes kImagePixels grey pixels (row-major, kImageWidth per row).
void RenderImage(const FingerModel& finger, const Pose& pose, uint64_t noiseSeed, std::span<uint8_t, kImagePixels> pixels);

// The features the sensor reports for that capture.
FeatureSet CaptureFeatures(const FingerModel& finger, const Pose& pose, Rng& rng);

}  // namespace halvard::sim
