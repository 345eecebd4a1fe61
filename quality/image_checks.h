// Checks on one captured image: what an engineer judges a sensor's images by.
//
// Pure functions over the pixels and the capture's minutiae count; no Qt, no
// sensor library. A page's session record runs them on a thread of its own,
// off the capture loop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halvard::quality {

struct ImageChecks {
    int widthPx = 0, heightPx = 0;
    double widthMm = 0, heightMm = 0;  // at the module's resolution
    double areaShare = 0;              // 0..1: share of the frame that holds ridges
    double areaMm2 = 0;                // that area in square millimetres
    double ridgeGrey = 0;              // mean grey level of ridges inside the finger area
    double valleyGrey = 0;             // mean grey level of valleys inside the finger area
    double clarity = 0;                // 0..1: mean orientation certainty over the area's blocks
    int minutiae = 0;                  // minutiae in the capture's features
    std::vector<int> stuckRows;        // picture rows (0 = top) that are stuck
    std::vector<int> stuckColumns;     // picture columns (0 = left) that are stuck
    int quality = 0;                   // 0..100, formed from the figures above (quality_figure.h)

    bool HasDefects() const { return !stuckRows.empty() || !stuckColumns.empty(); }
};

// Checks a capture as the capture buffer holds it: width x height grey
// pixels, row 0 the picture's bottom row (the module interface's image
// contract), ridges dark. `dpi` is the module's resolution. A buffer shorter
// than width x height (or a size not above 0) gives all-zero checks and is
// not read; without a resolution (dpi <= 0) only the pixel size and the
// minutiae are filled in.
ImageChecks CheckImage(std::span<const uint8_t> pixels, int width, int height, int dpi, int minutiae);

// Only what needs no look at the pixels: the size (in millimetres when a
// resolution is given) and the minutiae; every other figure stays 0.
ImageChecks SizeOf(int width, int height, int dpi, int minutiae);

// One line for the status bar, e.g.
// "256 x 360 px · quality 78 · 41 minutiae · area 62 % · clarity 0.71 · no defects"
// (UTF-8).
std::string StatusText(const ImageChecks& checks);

}  // namespace halvard::quality
