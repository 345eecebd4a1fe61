// Test pictures for the image checks: the simulator's fingers, degraded on
// purpose, and turned into capture buffers (bottom row first).
#pragma once

#include <cstdint>
#include <vector>

#include "finger_pose.h"
#include "image_size.h"

namespace halvard::quality::test {

// A grey picture, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

inline constexpr fingerprint::ImageSize kFrame{256, 360};
inline constexpr int kDpi = 500;

// A clean, centred, upright finger pose with the renderer's usual noise.
fingerprint::Pose CentredPose();
Picture RenderFinger(int finger, const fingerprint::Pose& pose, fingerprint::ImageSize frame = kFrame);
int MinutiaeOf(int finger, const fingerprint::Pose& pose, fingerprint::ImageSize frame = kFrame);

void AddNoise(Picture& picture, int amplitude, uint64_t seed);
void BoxBlur(Picture& picture, int radius);
// Sets every pixel of a row / column to `grey` (a dead line), or copies the
// row above / the column to its left into it (a line that repeats).
void StickRow(Picture& picture, int row, int grey);
void StickColumn(Picture& picture, int column, int grey);
void RepeatRow(Picture& picture, int row);
void RepeatColumn(Picture& picture, int column);
// The picture centred in a frame of white, as a module places it: padded
// where it is smaller, cropped where it is larger.
Picture PlaceCentred(const Picture& picture, int frameWidth, int frameHeight);

// The capture buffer's order: the picture's bottom row first.
std::vector<uint8_t> CaptureBuffer(const Picture& picture);

}  // namespace halvard::quality::test
