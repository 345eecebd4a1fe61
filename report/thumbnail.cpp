/*
 * Shrinks a bottom-up grey capture into a top-down thumbnail by box averaging: at most
 * kThumbnailHeight rows, never more than the source has, width kept in proportion, and each pixel
 * the rounded mean of the block it covers.
 */
#include "report/thumbnail.h"

#include <algorithm>

namespace report {

Thumbnail MakeThumbnail(std::span<const std::uint8_t> pixels, int width, int height) {
    Thumbnail thumbnail;
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height)) return thumbnail;
    const int rows = std::min(height, kThumbnailHeight);
    // E.g. 256 x 360 gives 96 rows and 256*96/360 = 68 columns; the 64-bit product keeps large
    // images from overflowing.
    const int columns = std::max(1, int((long long)width * rows / height));
    thumbnail.width = columns;
    thumbnail.height = rows;
    thumbnail.pixels.resize(std::size_t(columns) * std::size_t(rows));
    for (int ty = 0; ty < rows; ++ty) {
        const int top = int((long long)ty * height / rows), bottom = int((long long)(ty + 1) * height / rows);
        for (int tx = 0; tx < columns; ++tx) {
            const int left = int((long long)tx * width / columns), right = int((long long)(tx + 1) * width / columns);
            unsigned long sum = 0;
            for (int y = top; y < bottom; ++y) {
                // Picture row y (top first) is capture row height-1-y.
                const std::uint8_t* row = pixels.data() + std::size_t(height - 1 - y) * std::size_t(width);
                for (int x = left; x < right; ++x) sum += row[x];
            }
            // Never zero: rows ≤ height and columns ≤ width give each block at least one source
            // pixel.
            const auto count = static_cast<unsigned long>((bottom - top) * (right - left));
            thumbnail.pixels[std::size_t(ty) * std::size_t(columns) + std::size_t(tx)] =
                static_cast<std::uint8_t>((sum + count / 2) / count);
        }
    }
    return thumbnail;
}

}  // namespace report
