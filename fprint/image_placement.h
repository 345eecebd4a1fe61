// Places a reader's image in the module's fixed frame: centred, never scaled,
// padded with white where the image is smaller and cropped where it is larger.
#pragma once

#include <cstdint>
#include <span>

#include "image_size.h"

namespace halvard::fprint {

inline constexpr uint8_t kWhite = 255;

// Where the image's pixel (0, 0) lands in the frame (negative when cropped).
struct Placement {
    int dx = 0;
    int dy = 0;
};

Placement CentredPlacement(fingerprint::ImageSize image, fingerprint::ImageSize frame);

// Writes frame.Pixels() bytes into out (row-major, frame.width per row).
// image holds image.Pixels() bytes. Returns false (and writes nothing) when a
// buffer is smaller than its size says.
bool PlaceCentred(std::span<const uint8_t> image, fingerprint::ImageSize imageSize, fingerprint::ImageSize frame,
                  std::span<uint8_t> out);

}  // namespace halvard::fprint
