// Image geometry of the simulated area sensor: 500 dpi, 254 x 356 pixels
// (12.9 mm x 18.1 mm). The width is deliberately not a multiple of 4, as on
// real sensors of this size, so that bitmap row padding is exercised.
#pragma once

#include <cstdint>

namespace halvard::sim {

inline constexpr int kImageWidth = 254;
inline constexpr int kImageHeight = 356;
inline constexpr int kImagePixels = kImageWidth * kImageHeight;
inline constexpr int kCaptureHeaderBytes = 4;
inline constexpr double kDpi = 500.0;

// Caller buffer sizes the library must respect.
inline constexpr int kFeatureBufferBytes = 500;
inline constexpr int kEnrollSlotBytes = 512;

}  // namespace halvard::sim
