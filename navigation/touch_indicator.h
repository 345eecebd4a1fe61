// The touch indicator: a circle on the page showing whether a finger touches
// the sensor while touch navigation runs.
#pragma once

#include <cstdint>

#include "platform/drawing.h"

namespace navigation {

inline constexpr platform::ColorRef kTouchingColor = platform::Rgb(0, 0, 255);
inline constexpr platform::ColorRef kNotTouchingColor = platform::Rgb(200, 0, 0);
inline constexpr platform::ColorRef kIndicatorFill = platform::Rgb(238, 238, 245);

// Blue outline while the touch state is 1; any other state counts as not touching.
constexpr platform::EllipseShape TouchIndicator(std::uint8_t touch) {
    return platform::EllipseShape{
        82, 225, 142, 285,
        platform::Pen{platform::PenStyle::Dash, 10, touch == 1 ? kTouchingColor : kNotTouchingColor},
        platform::SolidBrush{kIndicatorFill}};
}

}  // namespace navigation
