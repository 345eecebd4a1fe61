// Whether a captured impression is kept or taken again: the sensor must call
// the swipe normal, the quality must reach the engineer's lowest, and (unless
// the engineer allows them) no row or column may be stuck.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quality/image_checks.h"

namespace collect {

struct GateSettings {
    int lowestQuality = 20;
    bool refuseDefects = true;
};

struct GateVerdict {
    bool keep = false;
    std::string reasons;  // why it is taken again, e.g. "quality 12 is below 20; stuck row 40"
};

// verdictName: the sensor's name for its verdict ("quality is bad"); empty
// when it has none.
GateVerdict JudgeImpression(const halvard::quality::ImageChecks& checks, std::int32_t sensorVerdict,
                            std::string_view verdictName, const GateSettings& settings);

}  // namespace collect
