// An 8-bit greyscale picture as a PNG file's bytes, with its resolution
// recorded (the pHYs chunk), so that any reader knows its scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace collect {

// pixels: height rows of width grey levels, top row first. nullopt when the
// size does not match the pixels or the encoder fails.
std::optional<std::vector<std::uint8_t>> EncodeGreyPng(std::span<const std::uint8_t> pixels, int width, int height,
                                                        double dpi);

}  // namespace collect
