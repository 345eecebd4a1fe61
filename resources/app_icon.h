// The application icon (resource 128): a stylised fingerprint on a rounded
// square, drawn for any requested size so it stays sharp in title bars,
// task switchers and the About box alike.
#pragma once

#include <cstdint>
#include <vector>

namespace res {

// size x size pixels, rows top to bottom, each 0xAARRGGBB with straight
// (not premultiplied) alpha. Empty for a size below 1 or above 1024.
std::vector<std::uint32_t> AppIconArgb(int size);

inline constexpr int kMaxIconSize = 1024;

}  // namespace res
