/*
 * Renders the simulator's fingers into pictures, degrades them, and converts them to the capture
 * buffer layout. RenderFinger and MinutiaeOf share one finger set, so a minutiae count belongs to
 * the picture rendered with the same finger and pose. AddNoise, BoxBlur and the Stick and Repeat
 * helpers change a picture in place. PlaceCentred and CaptureBuffer return new data. Every helper
 * indexes row 0 as the top row, so CaptureBuffer, which flips the rows, should be the last step
 * before a check.
 */
#include "finger_frames.h"

#include <algorithm>
#include <cstring>

#include "finger_model.h"
#include "finger_renderer.h"
#include "rng.h"

namespace halvard::quality::test {

namespace {
// Passed to both the renderer and the cached model, so pictures and minutiae counts describe the
// same fingers.
constexpr uint64_t kFingerSet = 16;
}

// Every other Pose field keeps its default; only the noise is set, to 6.
fingerprint::Pose CentredPose() {
    fingerprint::Pose pose;
    pose.noise = 6.0f;
    return pose;
}

Picture RenderFinger(int finger, const fingerprint::Pose& pose, fingerprint::ImageSize frame) {
    // The pixel buffer is sized from the frame and zero-filled before the renderer writes into it.
    Picture p{frame.width, frame.height, std::vector<uint8_t>(frame.Pixels())};
    // The seed depends only on the finger number, so finger 3 always gets seed 1003 and repeated
    // calls are reproducible.
    fingerprint::RenderFinger(kFingerSet, finger, pose, 1000 + static_cast<uint64_t>(finger), frame, p.pixels);
    return p;
}

int MinutiaeOf(int finger, const fingerprint::Pose& pose, fingerprint::ImageSize frame) {
    return static_cast<int>(fingerprint::MinutiaeInFrame(*fingerprint::CachedFingerModel(kFingerSet, finger), pose, frame).size());
}

void AddNoise(Picture& picture, int amplitude, uint64_t seed) {
    fingerprint::Rng rng(seed);
    for (uint8_t& p : picture.pixels) {
        // The generator is reseeded on every call, so the same seed gives the same noise on any
        // picture.
        const double n = rng.Normal(static_cast<double>(amplitude));
        // Clamping before the cast keeps bright pixels from wrapping round: 250 plus 12 gives 255,
        // not 6.
        p = static_cast<uint8_t>(std::clamp(static_cast<double>(p) + n, 0.0, 255.0));
    }
}

void BoxBlur(Picture& picture, int radius) {
    // A radius of zero or less leaves the picture untouched, which tests rely on for a no-op blur
    // pass.
    if (radius <= 0) return;
    // The copy keeps every sum reading unblurred pixels rather than ones already written in this
    // pass.
    const Picture source = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int sum = 0, n = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // Only neighbours inside the picture count, so a corner with radius 1 averages
                    // 4 pixels rather than 9.
                    if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) continue;
                    sum += source.At(sx, sy);
                    ++n;
                }
            // Rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
            picture.At(x, y) = static_cast<uint8_t>((sum + n / 2) / n);
        }
}

// There is no bounds check; row must lie in 0..height-1.
void StickRow(Picture& picture, int row, int grey) {
    for (int x = 0; x < picture.width; ++x) picture.At(x, row) = static_cast<uint8_t>(grey);
}

void StickColumn(Picture& picture, int column, int grey) {
    for (int y = 0; y < picture.height; ++y) picture.At(column, y) = static_cast<uint8_t>(grey);
}

// Makes the row an exact copy of the row above it; row must be at least 1.
void RepeatRow(Picture& picture, int row) {
    for (int x = 0; x < picture.width; ++x) picture.At(x, row) = picture.At(x, row - 1);
}

// Column must be at least 1, because column - 1 is read.
void RepeatColumn(Picture& picture, int column) {
    for (int y = 0; y < picture.height; ++y) picture.At(column, y) = picture.At(column - 1, y);
}

Picture PlaceCentred(const Picture& picture, int frameWidth, int frameHeight) {
    Picture framed{frameWidth, frameHeight, std::vector<uint8_t>(static_cast<size_t>(frameWidth * frameHeight), 255)};
    // The offsets turn negative when the picture is larger, which crops it evenly. Odd leftovers
    // put the extra pixel right or below: 301 - 256 = 45 gives 22 on the left and 23 on the right.
    const int x0 = (frameWidth - picture.width) / 2, y0 = (frameHeight - picture.height) / 2;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            const int sx = x - x0, sy = y - y0;
            if (sx >= 0 && sy >= 0 && sx < picture.width && sy < picture.height) framed.At(x, y) = picture.At(sx, sy);
        }
    return framed;
}

// Picture row y lands at buffer row height - 1 - y. With height 360, row 0 goes last at row 359.
std::vector<uint8_t> CaptureBuffer(const Picture& picture) {
    std::vector<uint8_t> buffer(picture.pixels.size());
    const auto w = static_cast<size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(buffer.data() + static_cast<size_t>(picture.height - 1 - y) * w, picture.pixels.data() + static_cast<size_t>(y) * w, w);
    return buffer;
}

}  // namespace halvard::quality::test
