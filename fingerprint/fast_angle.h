// Angles for the matcher's inner loops: a polynomial arctangent that is good to
// about a tenth of a degree (the directions it feeds are 1.4 degrees apart on
// the wire) and several times faster than std::atan2.
#pragma once

#include <cmath>
#include <numbers>

namespace halvard::fingerprint {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2 * kPi;
inline constexpr float kDeg = kPi / 180.0f;

// atan2(y, x) in (-pi, pi]; 0 for (0, 0).
inline float FastAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float hi = std::max(ax, ay), lo = std::min(ax, ay);
    if (hi == 0) return 0;
    const float t = lo / hi;
    const float t2 = t * t;
    // Minimax polynomial for atan on [0, 1].
    float a = ((-0.0464964749f * t2 + 0.15931422f) * t2 - 0.327622764f) * t2 * t + t;
    if (ay > ax) a = kPi / 2 - a;
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

// a - b turned into (-pi, pi], for a and b within a few turns of each other.
inline float Turn(float a, float b) {
    float d = a - b;
    while (d > kPi) d -= kTwoPi;
    while (d <= -kPi) d += kTwoPi;
    return d;
}

// a - b turned into (-pi, pi], for a and b in [0, 2*pi).
inline float TurnOnce(float a, float b) {
    const float d = a - b;
    return d > kPi ? d - kTwoPi : d <= -kPi ? d + kTwoPi : d;
}

// To [0, 2*pi) for angles within a few turns of that range.
inline float Around(float a) {
    while (a < 0) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

}  // namespace halvard::fingerprint
