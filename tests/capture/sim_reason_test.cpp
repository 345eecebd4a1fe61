// A failed capture over the simulated sensor: the capture loop's worker thread
// makes the call, and the page shows the simulator's words for the failure on
// the line after the failure line.
#include <gtest/gtest.h>

#include "sdk/sensor_module_abi.h"
#include "tests/support/sim_page.h"

namespace {

using pages::PageKind;
using sim_e2e::SimControl;
using sim_e2e::SimPage;

void FailNextCapture(int32_t reason) {
    SimControl<void (*)(int32_t, int32_t, int32_t, int32_t)>("halvard_sim_inject_failure")(
        HSO_CaptureImage, -1 /* no control code */, reason, 1);
}

TEST(SimReason, AFailedCaptureShowsTheSimulatorsReasonOnItsOwnLine) {
    struct Case {
        PageKind kind;
        int getImage;
        const char* failureLine;
    };
    for (const Case& c : {Case{PageKind::KV560, IDC_GETIMAGE, "GetImage Error !!! ErrorCode= 0xA0070601(-1537), iter= 0\r\n"},
                          Case{PageKind::HT420, IDC_GETIMAGE, "GetImage Error !!! ErrorCode= -1537, iter= 0\r\n"},
                          Case{PageKind::Attunement, IDC_L_GETIMAGE3, "GetImage Error !!! ErrorCode= 0xA0070601(-1537)\r\n"}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SimPage p(c.kind);
        FailNextCapture(HSR_CaptureFailed);
        p.Run(c.getImage);
        ASSERT_TRUE(p.PumpUntil([&] { return p.page->LoopWorker().Idle(); }));
        EXPECT_TRUE(p.Log().ends_with(std::string(c.failureLine) +
                                      "  reader: simulated sensor: capture failed (reason 1537)\r\n"))
            << p.Log();
    }
}

}  // namespace
