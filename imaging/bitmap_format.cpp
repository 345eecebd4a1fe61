#include "imaging/bitmap_format.h"

#include <algorithm>
#include <cassert>

#include "imaging/image_display.h"

namespace imaging {
namespace {

void PutLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> EncodeGreyBitmap(std::uint16_t width, std::uint16_t height,
                                           std::span<const std::uint8_t> rows) {
    const std::size_t imageBytes = std::size_t(height) * RowStride(width);
    assert(rows.size() == imageBytes);
    std::vector<std::uint8_t> file(kPixelOffset + imageBytes, 0);
    std::uint8_t* p = file.data();

    // File header.
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, static_cast<std::uint32_t>(kPixelOffset + imageBytes));
    PutLe32(p + 10, static_cast<std::uint32_t>(kPixelOffset));

    // Information header; height positive because rows are stored bottom-up.
    std::uint8_t* info = p + kFileHeaderSize;
    PutLe32(info + 0, static_cast<std::uint32_t>(kInfoHeaderSize));
    PutLe32(info + 4, width);
    PutLe32(info + 8, height);
    PutLe16(info + 12, 1);  // planes
    PutLe16(info + 14, 8);  // bits per pixel
    PutLe32(info + 16, 0);  // no compression
    PutLe32(info + 20, static_cast<std::uint32_t>(imageBytes));
    PutLe32(info + 24, kPixelsPerMetre);
    PutLe32(info + 28, kPixelsPerMetre);
    // Colours used and important colours stay 0: all 256 palette entries.

    // Palette: a linear grey ramp, so a pixel byte is its grey level.
    std::uint8_t* palette = info + kInfoHeaderSize;
    for (int level = 0; level < 256; ++level) {
        const auto grey = static_cast<std::uint8_t>(level);
        palette[4 * level + 0] = grey;
        palette[4 * level + 1] = grey;
        palette[4 * level + 2] = grey;
    }

    std::copy(rows.begin(), rows.end(), file.begin() + kPixelOffset);
    return file;
}

}  // namespace imaging
