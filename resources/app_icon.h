// The application icon (resource 128): a stylised fingerprint on a rounded
// square, drawn for any requested size so it stays sharp in title bars,
// task switchers and the About box alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace res {

// size x size pixels, rows top to bottom, each 0xAARRGGBB with straight
// (not premultiplied) alpha. Empty for a size below 1 or above 1024.
std::vector<std::uint32_t> AppIconArgb(int size);

inline constexpr int kMaxIconSize = 1024;

// The sizes a desktop asks for: window icons and the icon theme's PNGs.
inline constexpr std::array<int, 7> kDesktopIconSizes{16, 24, 32, 48, 64, 128, 256};

}  // namespace res

namespace res {

// The same icon as a scalable SVG document (nominal size 256 x 256).
std::string AppIconSvg();

}  // namespace res
