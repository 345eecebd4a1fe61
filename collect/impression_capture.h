// One capture for a collection, run on a worker thread: the page's reader
// takes an image (the page's own capture buffer, log and feature buffer are
// left alone), the image is checked and judged by the quality gate, and a kept
// one is encoded as PNG there too, so the GUI thread only writes files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collect/quality_gate.h"
#include "quality/image_checks.h"

namespace pages {
class CBasePage;
}

namespace collect {

// Every module delivers its images at 500 dpi; the PNG files record it.
inline constexpr double kImageDpi = 500.0;

struct CaptureRequest {
    GateSettings gate;
    std::vector<std::string> verdictNames;  // the sensor's verdicts, by number
};

struct JudgedCapture {
    enum class Result { Image, TimedOut, Failed };
    Result result = Result::Failed;
    std::string failure;  // the failure code as the page shows it, and the module's words
    int width = 0, height = 0;
    std::vector<std::uint8_t> picture;  // upright, as the page shows it: top row first
    halvard::quality::ImageChecks checks;
    std::int32_t sensorVerdict = 0;
    std::string verdictName;  // the sensor's name for it; empty when it has none
    GateVerdict gate;
    std::optional<std::vector<std::uint8_t>> png;  // the kept image's file; nullopt when refused
};

// Blocks until the reader answers (at most its time-out); call it off the GUI thread.
JudgedCapture CaptureAndJudge(pages::CBasePage& page, const CaptureRequest& request);

}  // namespace collect
