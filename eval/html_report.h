// The run's HTML report: the figures side by side for both matchers, the DET
// curve, the genuine and impostor score histograms, and every problem.
// Draws its charts with Qt Charts: needs a QApplication.
#pragma once

#include <filesystem>
#include <string>

#include "eval/evaluation.h"

namespace halvard::eval {

std::string HtmlReport(const EvaluationResult& result, const std::filesystem::path& folder);

}  // namespace halvard::eval
