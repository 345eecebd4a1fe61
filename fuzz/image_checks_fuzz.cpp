// Checks images of arbitrary size, resolution and pixels, and what must hold
// for every one: no read outside the buffer (the sanitizers watch), figures
// within their ranges, stuck lines inside the picture and in order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "quality/image_checks.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "image checks invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckLines(const std::vector<int>& lines, int extent) {
    Check(std::is_sorted(lines.begin(), lines.end()), "stuck lines in order");
    Check(std::adjacent_find(lines.begin(), lines.end()) == lines.end(), "each stuck line once");
    for (int line : lines) Check(line >= 0 && line < extent, "stuck line inside the picture");
}

}  // namespace

// Input: width (1 byte, 1..256), height (1 byte, 1..256), dpi (1 byte, x 4),
// then the pixels; a short buffer is passed as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int width = data[0] + 1, height = data[1] + 1, dpi = data[2] * 4;
    const std::span<const uint8_t> pixels(data + 3, size - 3);
    const halvard::quality::ImageChecks c = halvard::quality::CheckImage(pixels, width, height, dpi, 17);
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Check(c.widthPx == 0 && c.quality == 0, "a short buffer gives empty checks");
        return 0;
    }
    Check(c.widthPx == width && c.heightPx == height, "size in pixels");
    Check(c.areaShare >= 0 && c.areaShare <= 1, "area share 0..1");
    Check(c.clarity >= 0 && c.clarity <= 1, "clarity 0..1");
    Check(c.quality >= 0 && c.quality <= 100, "quality 0..100");
    Check(c.ridgeGrey >= 0 && c.ridgeGrey <= c.valleyGrey + 1e-9 && c.valleyGrey <= 255, "ridges no lighter than valleys");
    CheckLines(c.stuckRows, height);
    CheckLines(c.stuckColumns, width);
    Check(!halvard::quality::StatusText(c).empty(), "a status line");
    return 0;
}
