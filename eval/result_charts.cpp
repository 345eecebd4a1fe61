/*
 * Turns an evaluation's results into chart specifications. The DET line chart gets one series for
 * each matcher whose rates exist. Each matcher also gets a score histogram that splits its
 * comparisons into genuine and impostor sets and shows each bin as a share of its own set.
 */
#include "eval/result_charts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "eval/error_rates.h"

namespace halvard::eval {
namespace {

// Bins of `width` from 0, each named by its lowest score; the last takes every higher score.
report::qt::BarChartSpec ScoreHistogramSpec(const std::string& title, const std::vector<Comparison>& comparisons, double width, int bins) {
    std::vector<double> genuine, impostor;
    for (const Comparison& c : comparisons) (c.genuine ? genuine : impostor).push_back(c.score);
    report::qt::BarChartSpec spec;
    spec.title = title;
    spec.categoryTitle = "score";
    spec.y = {"share of comparisons (%)", false, 0, std::nullopt, "%.0f"};
    for (int b = 0; b < bins; ++b) {
        char name[32];
        // %g names each bin by its lowest score: width 25 with 12 bins gives 0, 25, ... 275.
        std::snprintf(name, sizeof name, "%g", b * width);
        spec.categories.push_back(name);
    }
    const auto shares = [&](const std::string& name, const std::vector<double>& scores) {
        report::qt::BarSet set{name, {}};
        // Each share is taken of its own set's size, so genuine and impostor bars can be compared
        // although the sets differ in size. An empty set gives all-zero bars instead of dividing
        // by zero.
        for (int count : Histogram(scores, 0, width, bins))
            set.values.push_back(scores.empty() ? 0 : 100.0 * count / static_cast<double>(scores.size()));
        return set;
    };
    spec.sets = {shares("genuine", genuine), shares("impostor", impostor)};
    return spec;
}

}  // namespace

report::qt::LineChartSpec DetChartSpec(const EvaluationResult& r) {
    report::qt::LineChartSpec spec;
    spec.title = "DET curve";
    spec.x = {"FMR (%)", true, 0.01, 100, "%g"};
    spec.y = {"FNMR (%)", true, 0.01, 100, "%g"};
    const auto series = [](const std::string& name, const ErrorRates& rates) {
        report::qt::XYSeries s{name, {}, false};
        for (const DetPoint& p : rates.det)
            if (p.fmr > 0 && p.fnmr > 0) s.points.push_back({p.fmr * 100, p.fnmr * 100});
        return s;
    };
    if (r.halvard.pairs.rates) spec.series.push_back(series("Halvard's matcher", *r.halvard.pairs.rates));
    if (r.libfprint.pairs.rates) spec.series.push_back(series("libfprint's matcher (bozorth3)", *r.libfprint.pairs.rates));
    return spec;
}

report::qt::BarChartSpec HalvardHistogramSpec(const EvaluationResult& r) {
    return ScoreHistogramSpec("Halvard's matcher: scores of the pairs", r.halvard.pairs.comparisons, 10, 11);
}

report::qt::BarChartSpec LibfprintHistogramSpec(const EvaluationResult& r) {
    return ScoreHistogramSpec("libfprint's matcher: bozorth3 scores of the pairs", r.libfprint.pairs.comparisons, 25, 12);
}

}  // namespace halvard::eval
