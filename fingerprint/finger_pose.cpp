#include "finger_pose.h"

#include <numbers>

namespace halvard::fingerprint {

Pose RandomPose(Rng& rng, PoseFault fault) {
    constexpr float kPi = std::numbers::pi_v<float>;
    Pose p;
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
    case PoseFault::Wet: p.wetness = static_cast<float>(rng.Uniform(0.7, 1.0)); p.pressure = 1.0f; break;
    default: break;
    }
    return p;
}

}  // namespace halvard::fingerprint
