/*
 * Draws random capture poses and places a finger's minutiae in a sensor frame under a pose.
 * RandomPose always makes its five normal draws first, then lets the fault overwrite some fields,
 * with any fault draws coming last. MinutiaeInFrame keeps minutiae with contact of at least 0.9,
 * maps them through PoseMapping, and drops those near the frame edges or below the touched part.
 */
#include "finger_pose.h"

#include <numbers>

namespace halvard::fingerprint {

Pose RandomPose(Rng& rng, PoseFault fault) {
    constexpr float kPi = std::numbers::pi_v<float>;
    Pose p;
    // Clamping keeps a normal pose within ±30 pixels across, ±34 pixels down and ±14 degrees of
    // rotation.
    p.dx = static_cast<float>(std::clamp(rng.Normal(12.0), -30.0, 30.0));
    p.dy = static_cast<float>(std::clamp(rng.Normal(14.0), -34.0, 34.0));
    p.rotation = static_cast<float>(std::clamp(rng.Normal(6.0), -14.0, 14.0)) * kPi / 180.0f;
    p.pressure = static_cast<float>(rng.Uniform(0.4, 1.0));
    p.noise = static_cast<float>(rng.Uniform(4.0, 9.0));
    switch (fault) {
    case PoseFault::TooRight: p.dx = static_cast<float>(rng.Uniform(95, 125)); break;
    case PoseFault::TooLeft: p.dx = -static_cast<float>(rng.Uniform(95, 125)); break;
    case PoseFault::PoorQuality: p.contrast = 0.35f; p.noise = 26.0f; break;
    case PoseFault::TooShort: p.cutBottom = static_cast<float>(rng.Uniform(0.45, 0.6)); break;
    // A wet finger is also pressed fully, widening the contact ellipse to the whole pad.
    case PoseFault::Wet: p.wetness = static_cast<float>(rng.Uniform(0.7, 1.0)); p.pressure = 1.0f; break;
    default: break;
    }
    return p;
}

std::vector<Minutia> MinutiaeInFrame(const FingerModel& finger, const Pose& pose, ImageSize frame, float margin) {
    std::vector<Minutia> found;
    const PoseMapping map(finger, pose, frame);
    // Example: with height 400, cutBottom 0.5 and margin 6, minutiae below y = 194 are dropped.
    const float touchedBottom = static_cast<float>(frame.height) * (1.0f - pose.cutBottom) - margin;
    for (const Minutia& m : finger.minutiae) {
        if (Contact(finger, pose, m.x, m.y) < 0.9f) continue;
        float x, y;
        map.ToFrame(m.x, m.y, x, y);
        if (x < margin || y < margin || x > static_cast<float>(frame.width) - margin || y > touchedBottom) continue;
        Minutia c = m;
        c.x = x;
        c.y = y;
        // Directions turn the same way as orientations in FlowInFrame: master minus pose rotation.
        c.direction = NormalizeDirection(m.direction - pose.rotation);
        found.push_back(c);
    }
    return found;
}

}  // namespace halvard::fingerprint
