/*
 * Centres a reader's image in the module's frame without scaling. CentredPlacement gives the
 * offset of the image's origin, and PlaceCentred fills the frame with white, clips that offset to
 * both rectangles and copies the overlapping part row by row.
 */
#include "image_placement.h"

#include <algorithm>
#include <cstring>

namespace halvard::fprint {

namespace {

// Half of d rounded down, so an odd difference leaves the extra pixel (of
// padding or of cropping) at the right and bottom.
int FloorHalf(int d) { return d >= 0 ? d / 2 : -((1 - d) / 2); }

}  // namespace

Placement CentredPlacement(fingerprint::ImageSize image, fingerprint::ImageSize frame) {
    // For a 103-pixel-wide image in a 100-pixel frame, d is -3 and FloorHalf gives -2. That crops
    // two columns at the left and one at the right.
    return {FloorHalf(frame.width - image.width), FloorHalf(frame.height - image.height)};
}

bool PlaceCentred(std::span<const uint8_t> image, fingerprint::ImageSize imageSize, fingerprint::ImageSize frame,
                  std::span<uint8_t> out) {
    if (!frame.Valid() || out.size() < frame.Pixels() || imageSize.width < 0 || imageSize.height < 0 ||
        image.size() < imageSize.Pixels())
        return false;
    std::fill_n(out.begin(), frame.Pixels(), kWhite);
    const Placement at = CentredPlacement(imageSize, frame);
    const int x0 = std::max(0, at.dx), x1 = std::min(frame.width, at.dx + imageSize.width);
    const int y0 = std::max(0, at.dy), y1 = std::min(frame.height, at.dy + imageSize.height);
    // No horizontal overlap, such as a zero-width image, leaves the frame all white and still
    // counts as success.
    if (x0 >= x1) return true;
    for (int y = y0; y < y1; ++y) {
        // Frame row y shows image row y - dy, starting at image column x0 - dx. With dx = -2,
        // copying starts at column 2.
        const size_t from = static_cast<size_t>(y - at.dy) * static_cast<size_t>(imageSize.width) + static_cast<size_t>(x0 - at.dx);
        const size_t to = static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x0);
        std::memcpy(out.data() + to, image.data() + from, static_cast<size_t>(x1 - x0));
    }
    return true;
}

}  // namespace halvard::fprint
