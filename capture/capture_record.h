// What the capture and enrollment loops keep in the page's session record:
// each capture with its checks, which the record makes on its own thread (the
// loop only hands over a copy of the image).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pages {
class CBasePage;
}

namespace capture {

class CaptureSession;

struct CaptureFacts {
    bool enrollment = false;  // taken by the enrollment loop
    std::int32_t iteration = 0;
    std::optional<std::int32_t> frameRate;  // the enrollment loop asks for none
    float swipeSpeed = 0;
    std::int32_t verdict = 0;
    std::string savedBitmap;  // the file the image went to; empty when not saved
};

// Records the image the session just captured, with its checks (and a small
// picture of it when it was saved).
void RecordCapture(pages::CBasePage& page, const CaptureSession& session, CaptureFacts facts);
// Records a capture that brought no image, with its failure code and the
// module's words for it (UTF-8; may be empty).
void RecordFailedCapture(pages::CBasePage& page, bool enrollment, std::int32_t iteration, std::string code,
                         std::string_view reason);

}  // namespace capture
