// The charts of an evaluation, as chart specifications: the HTML report draws
// them into pictures, the Evaluate window shows them as chart widgets.
#pragma once

#include "eval/evaluation.h"
#include "report/qt/chart_image.h"

namespace halvard::eval {

// Both matchers' DET curves: FNMR against FMR, both logarithmic, in percent.
report::qt::LineChartSpec DetChartSpec(const EvaluationResult& result);

// Genuine and impostor scores of the pairs: Halvard's in steps of 10 from 0
// to 100, bozorth3's in steps of 25 (the last bar holds every score from 275).
report::qt::BarChartSpec HalvardHistogramSpec(const EvaluationResult& result);
report::qt::BarChartSpec LibfprintHistogramSpec(const EvaluationResult& result);

}  // namespace halvard::eval
