// Image geometry of the simulated area sensor: 500 dpi, 254 x 356 pixels
// (12.9 mm x 18.1 mm). The width is deliberately not a multiple of 4, as on
// real sensors of this size, so that bitmap row padding is exercised.
#pragma once

#include "image_size.h"

namespace halvard::sim {

inline constexpr int kImageWidth = 254;
inline constexpr int kImageHeight = 356;
inline constexpr int kImagePixels = kImageWidth * kImageHeight;
inline constexpr fingerprint::ImageSize kSensorImage{kImageWidth, kImageHeight};

}  // namespace halvard::sim
