// A small grey picture of a captured image for the report.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace report {

struct Thumbnail {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width x height grey, top row first
};

inline constexpr int kThumbnailHeight = 96;

// Shrinks a capture (width x height grey pixels, row 0 the picture's bottom
// row, as the capture buffer holds it) to kThumbnailHeight rows, keeping its
// shape, each pixel the mean of the ones it covers. Empty for an empty image
// or when pixels is too short.
Thumbnail MakeThumbnail(std::span<const std::uint8_t> pixels, int width, int height);

}  // namespace report
