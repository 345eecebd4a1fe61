/*
 * Turns one capture into an ImageChecks record and a status line. CheckImage rejects a short or
 * empty buffer before reading it, fills the size through SizeOf, then cuts the picture into blocks
 * sized from the resolution. It sums the ridged blocks into area, clarity and grey levels, looks
 * for stuck rows and columns, and forms the quality figure last, because that figure reads every
 * field set before it.
 */
#include "image_checks.h"

#include <cmath>
#include <cstdio>

#include "block_field.h"
#include "picture_view.h"
#include "quality_figure.h"
#include "stuck_lines.h"

namespace halvard::quality {

namespace {

constexpr double kMmPerInch = 25.4;

// Finger area, contrast and clarity from the ridged blocks.
void SummariseFingerArea(const BlockField& field, double mmPerPixel, double framePixels, ImageChecks& checks) {
    double areaPixels = 0;
    double certaintySum = 0, ridgeSum = 0, valleySum = 0;
    double ridgePixels = 0, valleyPixels = 0;
    int ridgedBlocks = 0;
    for (const Block& b : field.blocks) {
        if (!b.ridged) continue;
        ++ridgedBlocks;
        areaPixels += b.pixels;
        certaintySum += b.certainty;
        ridgeSum += b.ridgeSum;
        valleySum += b.valleySum;
        ridgePixels += b.ridgePixels;
        valleyPixels += b.valleyPixels;
    }
    // With no ridged blocks, area, clarity and grey levels stay 0, and a clarity of 0 makes the
    // quality figure 0.
    if (ridgedBlocks == 0) return;
    // Edge blocks add only the pixels they really hold, so the share is exact against width x
    // height.
    checks.areaShare = areaPixels / framePixels;
    checks.areaMm2 = areaPixels * mmPerPixel * mmPerPixel;
    // Each ridged block counts once here, whatever its size, so small edge blocks weigh as much as
    // whole ones.
    checks.clarity = certaintySum / ridgedBlocks;
    if (ridgePixels > 0) checks.ridgeGrey = ridgeSum / ridgePixels;
    if (valleyPixels > 0) checks.valleyGrey = valleySum / valleyPixels;
}

// "2 stuck rows, 1 stuck column" or "no defects".
std::string DefectsText(const ImageChecks& c) {
    if (!c.HasDefects()) return "no defects";
    std::string text;
    const auto add = [&text](size_t count, const char* one, const char* many) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + (count == 1 ? one : many);
    };
    add(c.stuckRows.size(), " stuck row", " stuck rows");
    add(c.stuckColumns.size(), " stuck column", " stuck columns");
    return text;
}

// Two decimals without the process locale (a GUI may set a decimal comma).
std::string TwoDecimals(double value) {
    // Rounding to hundredths first keeps the digits consistent: 0.706 gives 71, which prints as
    // "0.71", and "%02ld" turns 5 into "05".
    const long hundredths = std::lround(value * 100);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02ld", hundredths % 100);
    return std::to_string(hundredths / 100) + "." + digits;
}

}  // namespace

ImageChecks SizeOf(int width, int height, int dpi, int minutiae) {
    ImageChecks checks;
    if (width <= 0 || height <= 0) return checks;
    checks.widthPx = width;
    checks.heightPx = height;
    checks.minutiae = minutiae;
    if (dpi <= 0) return checks;
    const double mmPerPixel = kMmPerInch / dpi;
    checks.widthMm = width * mmPerPixel;
    checks.heightMm = height * mmPerPixel;
    return checks;
}

ImageChecks CheckImage(std::span<const uint8_t> pixels, int width, int height, int dpi, int minutiae) {
    // The size check comes before any pixel is read, so a short buffer yields all-zero checks.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
    ImageChecks checks = SizeOf(width, height, dpi, minutiae);
    // SizeOf has already filled the pixel size and the minutiae, which is all that can be given
    // without a resolution.
    if (dpi <= 0) return checks;
    const double mmPerPixel = kMmPerInch / dpi;

    const PictureView picture{pixels.data(), width, height};
    const BlockField field = AnalyseBlocks(picture, BlockSizeFor(dpi));
    SummariseFingerArea(field, mmPerPixel, double(width) * double(height), checks);
    StuckLines stuck = FindStuckLines(picture, field);
    checks.stuckRows = std::move(stuck.rows);
    checks.stuckColumns = std::move(stuck.columns);
    // This must follow the summary and the stuck-line search, since the figure is built from their
    // results.
    checks.quality = QualityFigure(checks);
    return checks;
}

std::string StatusText(const ImageChecks& c) {
    const char* dot = " \u00B7 ";
    return std::to_string(c.widthPx) + " x " + std::to_string(c.heightPx) + " px" + dot + "quality " + std::to_string(c.quality) + dot +
           std::to_string(c.minutiae) + (c.minutiae == 1 ? " minutia" : " minutiae") + dot + "area " +
           std::to_string(std::lround(c.areaShare * 100)) + " %" + dot + "clarity " + TwoDecimals(c.clarity) + dot + DefectsText(c);
}

}  // namespace halvard::quality
