// Error rates of a matcher from its genuine and impostor scores, as the FVC
// competitions define them: a comparison is accepted when its score reaches
// the threshold; FNMR(t) is the share of genuine scores below t, FMR(t) the
// share of impostor scores at or above t.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace halvard::eval {

struct DetPoint {
    double threshold = 0;
    double fmr = 0;   // 0..1
    double fnmr = 0;  // 0..1
};

struct ErrorRates {
    int genuine = 0, impostor = 0;  // how many scores of each
    // Equal error rate: where FNMR and FMR cross, the middle of the interval
    // they bound there (FVC's EER), with the threshold nearest the crossing.
    double eer = 0, eerLow = 0, eerHigh = 0;
    double eerThreshold = 0;
    // Lowest FNMR at an FMR of at most 1 %, 0.1 %, 0.01 % and 0. Fewer
    // impostor scores than the FMR resolves (10,000 for 0.01 %) make it the
    // FNMR at zero FMR.
    double fnmrAtFmr100 = 0, fnmrAtFmr1000 = 0, fnmrAtFmr10000 = 0, fnmrAtZeroFmr = 0;
    std::vector<DetPoint> det;  // every distinct threshold, rising
};

// nullopt when either side has no scores.
std::optional<ErrorRates> ComputeErrorRates(std::span<const double> genuine, std::span<const double> impostor);

// FNMR and FMR of one threshold.
DetPoint RatesAt(std::span<const double> genuine, std::span<const double> impostor, double threshold);

// Counts of scores in bins of `width` from `low` (the last bin takes the rest).
std::vector<int> Histogram(std::span<const double> scores, double low, double width, int bins);

}  // namespace halvard::eval
