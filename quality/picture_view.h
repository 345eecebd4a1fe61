// A capture's pixels seen as a picture: row 0 at the top. The capture buffer
// holds the picture's bottom row first, so a row is found from the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvard::quality {

struct PictureView {
    const uint8_t* pixels = nullptr;  // the capture buffer, bottom row first
    int width = 0, height = 0;

    const uint8_t* Row(int pictureRow) const {
        return pixels + static_cast<size_t>(height - 1 - pictureRow) * static_cast<size_t>(width);
    }
};

}  // namespace halvard::quality
