// How finger motion reported by the sensor maps to pointer motion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace navigation {

// The pointer speed factor; nothing changes it.
inline constexpr std::int32_t kPointerSpeed = 100;

struct PointerMove {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool operator==(const PointerMove&) const = default;
};

namespace detail {
// (value * speed) / divisor, truncated toward zero. Worked out in 64 bits, where
// it cannot overflow for any 32-bit input, and clamped into the 32-bit range:
// an absurd sensor report becomes the largest move, never a wrapped one.
constexpr std::int32_t ScaleAxis(std::int32_t value, std::int32_t divisor) {
    const std::int64_t scaled = (std::int64_t{value} * kPointerSpeed) / divisor;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace detail

// The horizontal direction is reversed and scaled by 4/3, the vertical one divided by 12.
constexpr PointerMove PointerMotion(std::int32_t x, std::int32_t y) {
    return {detail::ScaleAxis(x, -75), detail::ScaleAxis(y, 1200)};
}

}  // namespace navigation
