#include "detector_frame.h"

#include <array>
#include <cmath>

namespace halvard::fprint {
namespace {

constexpr int kStep = 2;  // every other pixel each way is plenty to tell the turns apart
constexpr double kSureAgreement = 0.5;

// |correlation| of the picture's grey with the binarised image read under the turn.
double Agreement(const GreyImage& picture, std::span<const uint8_t> binarized, DetectorTurn turn) {
    const fingerprint::ImageSize size = picture.size;
    double sumG = 0, sumB = 0, sumGG = 0, sumBB = 0, sumGB = 0;
    double n = 0;
    for (int y = 0; y < size.height; y += kStep) {
        for (int x = 0; x < size.width; x += kStep) {
            const MinutiaPosition at = ToPicture({x, y}, turn, size);
            const double g = picture.pixels[static_cast<size_t>(at.y) * static_cast<size_t>(size.width) + static_cast<size_t>(at.x)];
            const double b = binarized[static_cast<size_t>(y) * static_cast<size_t>(size.width) + static_cast<size_t>(x)];
            sumG += g;
            sumB += b;
            sumGG += g * g;
            sumBB += b * b;
            sumGB += g * b;
            n += 1;
        }
    }
    if (n == 0) return 0;
    const double cov = sumGB / n - (sumG / n) * (sumB / n);
    const double varG = sumGG / n - (sumG / n) * (sumG / n);
    const double varB = sumBB / n - (sumB / n) * (sumB / n);
    if (varG <= 0 || varB <= 0) return 0;
    return std::fabs(cov) / std::sqrt(varG * varB);
}

}  // namespace

DetectorTurn FindDetectorTurn(const GreyImage& picture, std::span<const uint8_t> binarized) {
    if (!picture.size.Valid() || picture.pixels.size() < picture.size.Pixels() || binarized.size() < picture.size.Pixels())
        return DetectorTurn::None;
    DetectorTurn best = DetectorTurn::None;
    double bestAgreement = Agreement(picture, binarized, best);
    // A binarised image that follows the picture this closely is of the picture
    // as it is (a turned one agrees hardly at all): the usual case costs one pass.
    if (bestAgreement >= kSureAgreement) return best;
    for (const DetectorTurn turn : {DetectorTurn::TopToBottom, DetectorTurn::LeftToRight, DetectorTurn::HalfTurn}) {
        const double agreement = Agreement(picture, binarized, turn);
        if (agreement > bestAgreement) {
            best = turn;
            bestAgreement = agreement;
        }
    }
    return best;
}

MinutiaPosition ToPicture(MinutiaPosition p, DetectorTurn turn, fingerprint::ImageSize size) {
    const bool rows = turn == DetectorTurn::TopToBottom || turn == DetectorTurn::HalfTurn;
    const bool columns = turn == DetectorTurn::LeftToRight || turn == DetectorTurn::HalfTurn;
    return {columns ? size.width - 1 - p.x : p.x, rows ? size.height - 1 - p.y : p.y};
}

}  // namespace halvard::fprint
