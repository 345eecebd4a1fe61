// Image frames and buffer sizes shared by every sensor module: images are
// 8-bit grey at 500 dpi, features travel in 500-byte buffers, enrollment
// slots hold 512 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvard::fingerprint {

// The frame a sensor reports its images in (and its minutiae in: positions are
// pixels of this frame). The matcher aligns captures around its centre.
struct ImageSize {
    int width = 0;
    int height = 0;

    constexpr size_t Pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    constexpr bool Valid() const { return width > 0 && height > 0; }
    constexpr float CentreX() const { return static_cast<float>(width) / 2.0f; }
    constexpr float CentreY() const { return static_cast<float>(height) / 2.0f; }
    friend constexpr bool operator==(const ImageSize&, const ImageSize&) = default;
};

inline constexpr double kDpi = 500.0;

// Caller buffer sizes a module must respect.
inline constexpr int kFeatureBufferBytes = 500;
inline constexpr int kEnrollSlotBytes = 512;

}  // namespace halvard::fingerprint
