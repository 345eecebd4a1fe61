/*
 * Folds an image's checks into one integer from 0 to 100 by multiplying bounded factors. A zero
 * clarity, contrast or area makes the whole figure 0.
 */
#include "quality_figure.h"

#include <algorithm>
#include <cmath>

namespace halvard::quality {

namespace {

constexpr double kContrastScale = 64.0;   // grey levels between ridge and valley
constexpr double kAreaScale = 80.0;       // mm² of ridged finger area
constexpr double kEnoughMinutiae = 12.0;  // about what a reliable match needs
constexpr double kPerStuckLine = 0.9;

}  // namespace

int QualityFigure(const ImageChecks& c) {
    // Valleys no lighter than ridges give a contrast factor of 0.
    const double contrast = std::max(0.0, c.valleyGrey - c.ridgeGrey);
    const double contrastFactor = 1.0 - std::exp(-contrast / kContrastScale);
    const double areaFactor = 1.0 - std::exp(-std::max(0.0, c.areaMm2) / kAreaScale);
    // For example, 6 minutiae give 0.5 + 0.5 x 0.5 = 0.75, and 12 or more give 1.
    const double minutiaeFactor = 0.5 + 0.5 * std::min(1.0, std::max(0, c.minutiae) / kEnoughMinutiae);
    const auto stuckLines = static_cast<double>(c.stuckRows.size() + c.stuckColumns.size());
    // Two stuck lines give 0.9^2 = 0.81.
    const double defectFactor = std::pow(kPerStuckLine, stuckLines);
    const double figure = 100.0 * std::clamp(c.clarity, 0.0, 1.0) * contrastFactor * areaFactor * minutiaeFactor * defectFactor;
    return std::clamp(static_cast<int>(std::lround(figure)), 0, 100);
}

}  // namespace halvard::quality
