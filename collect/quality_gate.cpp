/*
 * JudgeImpression tests a capture against the gate settings; each failed test adds a reason,
 * joined to the others by "; ". keep is true only when no reason was added.
 */
#include "collect/quality_gate.h"

#include <vector>

namespace collect {

namespace {

// Only verdict 0 counts as normal; any other value adds a reason.
constexpr std::int32_t kNormalVerdict = 0;

std::string Lines(const char* kind, const std::vector<int>& lines) {
    if (lines.empty()) return {};
    // For example, {40} gives "stuck row 40" and {3, 7} gives "stuck columns 3, 7"; an empty list
    // gives "".
    std::string text = std::string("stuck ") + kind + (lines.size() == 1 ? " " : "s ");
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    return text;
}

void Add(std::string& reasons, const std::string& reason) {
    // Skipping empty reasons keeps stray separators out of the text.
    if (reason.empty()) return;
    reasons += (reasons.empty() ? "" : "; ") + reason;
}

}  // namespace

GateVerdict JudgeImpression(const halvard::quality::ImageChecks& checks, std::int32_t sensorVerdict,
                            std::string_view verdictName, const GateSettings& settings) {
    GateVerdict verdict;
    if (sensorVerdict != kNormalVerdict)
        Add(verdict.reasons, verdictName.empty() ? "the sensor's verdict is " + std::to_string(sensorVerdict)
                                                 : "the sensor says \"" + std::string(verdictName) + "\"");
    if (checks.quality < settings.lowestQuality)
        Add(verdict.reasons,
            "quality " + std::to_string(checks.quality) + " is below " + std::to_string(settings.lowestQuality));
    // When refuseDefects is false, stuck rows and columns never add a reason.
    if (settings.refuseDefects) {
        Add(verdict.reasons, Lines("row", checks.stuckRows));
        Add(verdict.reasons, Lines("column", checks.stuckColumns));
    }
    verdict.keep = verdict.reasons.empty();
    return verdict;
}

}  // namespace collect
