// Grey images of a synthetic finger as a sensor sees it in one pose.
#pragma once

#include <cstdint>
#include <span>

#include "finger_model.h"
#include "finger_pose.h"
#include "image_size.h"

namespace halvard::fingerprint {

// Writes frame.Pixels() grey pixels (row-major, frame.width per row; white is
// 255) into pixels; nothing when pixels is smaller than that or the frame is
// empty. Returns whether it drew.
bool RenderImage(const FingerModel& finger, const Pose& pose, uint64_t noiseSeed, ImageSize frame, std::span<uint8_t> pixels);

// The same for finger number `finger` of the finger set `seed` (built once
// and cached; the same seed and finger always give the same finger).
bool RenderFinger(uint64_t seed, int32_t finger, const Pose& pose, uint64_t noiseSeed, ImageSize frame, std::span<uint8_t> pixels);

}  // namespace halvard::fingerprint
