// How a finger lies on the sensor in one capture (its pose), and the mapping
// between the sensor frame and the finger's master canvas that the pose gives.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "finger_model.h"
#include "image_size.h"
#include "rng.h"

namespace halvard::fingerprint {

struct Pose {
    float dx = 0, dy = 0;  // shift of the pad centre from the frame centre, pixels
    float rotation = 0;    // radians, finger relative to sensor
    float pressure = 0.7f; // 0.3 light .. 1 heavy
    float noise = 6.0f;    // grey-level noise amplitude
    float contrast = 1.0f; // 1 normal, lower for a poor image
    float wetness = 0.0f;  // 0 dry .. 1 wet (ridges merge)
    float cutBottom = 0.0f;// fraction of the image height not touched (short swipe)
};

// How a capture went wrong, as far as it shapes the finger's pose.
enum class PoseFault : int32_t {
    None = 0,
    TooRight = 3,
    TooLeft = 4,
    PoorQuality = 5,
    TooShort = 6,
    Wet = 7,
};

// Random pose of a capture; a fault shapes it (far right/left, low contrast,
// short contact, wet finger). Other values give a normal pose.
Pose RandomPose(Rng& rng, PoseFault fault = PoseFault::None);

// Maps frame pixels to master coordinates and back.
struct PoseMapping {
    float c, s, ox, oy, cx, cy;  // master = (ox, oy) + R * (frame - centre)
    PoseMapping(const FingerModel& f, const Pose& p, ImageSize frame)
        : c(std::cos(p.rotation)), s(std::sin(p.rotation)), ox(f.padCx - p.dx), oy(f.padCy - p.dy), cx(frame.CentreX()), cy(frame.CentreY()) {}
    void ToMaster(float x, float y, float& u, float& v) const {
        const float rx = x - cx, ry = y - cy;
        u = ox + c * rx - s * ry;
        v = oy + s * rx + c * ry;
    }
    void ToFrame(float u, float v, float& x, float& y) const {
        const float ru = u - ox, rv = v - oy;
        x = cx + c * ru + s * rv;
        y = cy - s * ru + c * rv;
    }
};

// Contact with the sensor at a master point: 1 inside the pressed part of the
// pad, fading to 0 at its edge.
inline float Contact(const FingerModel& f, const Pose& p, float u, float v) {
    const float scale = 0.78f + 0.22f * p.pressure;
    const float ex = (u - f.padCx) / (f.padRx * scale), ey = (v - f.padCy) / (f.padRy * scale);
    return std::clamp((1.0f - (ex * ex + ey * ey)) * 7.0f, 0.0f, 1.0f);
}

// The finger's minutiae where the pose puts them in the frame: those on the
// firmly pressed part of the pad, at least `margin` pixels inside the frame
// and above the untouched bottom of a short contact; directions turned with
// the finger. Master order, weights as the finger has them.
std::vector<Minutia> MinutiaeInFrame(const FingerModel& finger, const Pose& pose, ImageSize frame, float margin = 6.0f);

}  // namespace halvard::fingerprint
