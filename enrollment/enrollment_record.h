// What an enrollment attempt leaves in the page's session record: its
// captures, each refused template with the library's reason, and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "enrollment/enrollment_slots.h"

namespace pages {
class CBasePage;
}

namespace capture {
class CaptureSession;
}

namespace enrollment {

// What the library's refusal reason means, in a few words.
std::string_view RefusalReasonText(RefusalReason reason);

// One attempt from the loop's start to its end; an attempt left without an
// outcome (the window closed, memory ran out) is recorded as ended so.
class AttemptRecord {
public:
    AttemptRecord(pages::CBasePage& page, std::int32_t enrollType);
    ~AttemptRecord();
    AttemptRecord(const AttemptRecord&) = delete;
    AttemptRecord& operator=(const AttemptRecord&) = delete;

    // A capture of the attempt (recorded with its checks), and whether its swipe went into a slot.
    void Captured(const capture::CaptureSession& session, std::int32_t verdict, bool kept);
    void CaptureFailed(const std::string& code, std::string_view reason);
    void Refused(std::string resultLine, RefusalReason reason);
    void End(bool built, std::string outcome);

private:
    pages::CBasePage& page_;
    std::int32_t captures_ = 0;
    bool ended_ = false;
};

}  // namespace enrollment
