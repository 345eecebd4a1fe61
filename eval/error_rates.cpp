#include "eval/error_rates.h"

#include <algorithm>
#include <cmath>

namespace halvard::eval {
namespace {

// Shares below / at or above t, from sorted scores.
double ShareBelow(const std::vector<double>& sorted, double t) {
    return static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), t) - sorted.begin()) / static_cast<double>(sorted.size());
}

double MinFnmrWhere(const std::vector<DetPoint>& det, double maxFmr) {
    double best = 1.0;
    for (const DetPoint& p : det)
        if (p.fmr <= maxFmr + 1e-12) best = std::min(best, p.fnmr);
    return best;
}

}  // namespace

DetPoint RatesAt(std::span<const double> genuine, std::span<const double> impostor, double threshold) {
    DetPoint p{threshold, 0, 0};
    for (double s : genuine) p.fnmr += s < threshold;
    for (double s : impostor) p.fmr += s >= threshold;
    if (!genuine.empty()) p.fnmr /= static_cast<double>(genuine.size());
    if (!impostor.empty()) p.fmr /= static_cast<double>(impostor.size());
    return p;
}

std::optional<ErrorRates> ComputeErrorRates(std::span<const double> genuine, std::span<const double> impostor) {
    if (genuine.empty() || impostor.empty()) return std::nullopt;
    std::vector<double> g(genuine.begin(), genuine.end()), i(impostor.begin(), impostor.end());
    std::sort(g.begin(), g.end());
    std::sort(i.begin(), i.end());
    // Thresholds: every distinct score, and one above them all (nothing accepted).
    std::vector<double> thresholds(g);
    thresholds.insert(thresholds.end(), i.begin(), i.end());
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    thresholds.push_back(std::nextafter(thresholds.back(), HUGE_VAL));

    ErrorRates out;
    out.genuine = static_cast<int>(g.size());
    out.impostor = static_cast<int>(i.size());
    for (double t : thresholds) out.det.push_back({t, 1.0 - ShareBelow(i, t), ShareBelow(g, t)});

    // FNMR rises and FMR falls with the threshold. t1: the last threshold where
    // FNMR <= FMR; t2: the first where FNMR >= FMR. The EER lies between the
    // rates at the one of them whose two rates are closer together.
    const DetPoint* t1 = &out.det.front();
    const DetPoint* t2 = &out.det.back();
    for (const DetPoint& p : out.det)
        if (p.fnmr <= p.fmr) t1 = &p;
    for (auto it = out.det.rbegin(); it != out.det.rend(); ++it)
        if (it->fnmr >= it->fmr) t2 = &*it;
    if (t1->fnmr + t1->fmr <= t2->fnmr + t2->fmr) {
        out.eerLow = t1->fnmr;
        out.eerHigh = t1->fmr;
        out.eerThreshold = t1->threshold;
    } else {
        out.eerLow = t2->fmr;
        out.eerHigh = t2->fnmr;
        out.eerThreshold = t2->threshold;
    }
    out.eer = (out.eerLow + out.eerHigh) / 2;
    out.fnmrAtFmr100 = MinFnmrWhere(out.det, 0.01);
    out.fnmrAtFmr1000 = MinFnmrWhere(out.det, 0.001);
    out.fnmrAtFmr10000 = MinFnmrWhere(out.det, 0.0001);
    out.fnmrAtZeroFmr = MinFnmrWhere(out.det, 0.0);
    return out;
}

std::vector<int> Histogram(std::span<const double> scores, double low, double width, int bins) {
    std::vector<int> counts(static_cast<size_t>(std::max(bins, 0)), 0);
    if (counts.empty() || width <= 0) return counts;
    for (double s : scores) {
        // Clamped as a double first: a far-off score never overflows the cast.
        const double at = std::clamp(std::floor((s - low) / width), 0.0, static_cast<double>(bins - 1));
        ++counts[static_cast<size_t>(at)];
    }
    return counts;
}

}  // namespace halvard::eval
