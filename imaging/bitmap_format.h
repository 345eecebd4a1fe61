// The 8-bit grey bitmap file layout: file header, information header, grey
// palette, then bottom-up pixel rows padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

inline constexpr std::uint32_t kPixelsPerMetre = 19685;  // 500 dots per inch

// The whole file for a width x height display whose rows (height x RowStride(width)
// bytes, bottom row first) are given.
std::vector<std::uint8_t> EncodeGreyBitmap(std::uint16_t width, std::uint16_t height,
                                           std::span<const std::uint8_t> rows);

}  // namespace imaging
