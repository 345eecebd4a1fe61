// Captures for a collection from the simulated sensor: its clean fingers
// pass the default gate, its poor swipes do not, and a short contact (the
// bottom of the finger untouched) shows at the bottom of the picture.
#include <gtest/gtest.h>

#include <numeric>

#include "collect/impression_capture.h"
#include "tests/support/sim_page.h"

namespace {

using collect::JudgedCapture;

// Sends one text command to the simulated sensor through its control entry point, looked up under
// the name shown, and fails the test unless that returns 1; the zeroed reply buffer is printed
// with the failure.
void Command(const std::string& line) {
    char reply[256] = {};
    ASSERT_EQ(sim_e2e::SimControl<int32_t (*)(const char*, char*, size_t)>("halvard_sim_command")(line.c_str(), reply,
                                                                                                   sizeof reply),
              1)
        << reply;
}

// Averages the grey values of a band of whole rows, with the picture stored row after row at width
// values each; the second test's bottom band for a 356-row picture starts at row 356 - 44 = 312
// and spans 44 rows. rows must be positive, as it is the divisor.
double MeanGrey(const JudgedCapture& capture, int firstRow, int rows) {
    const auto begin = capture.picture.begin() + std::ptrdiff_t(firstRow) * capture.width;
    return std::accumulate(begin, begin + std::ptrdiff_t(rows) * capture.width, 0.0) / (double(rows) * capture.width);
}

TEST(SimulatedCollection, CleanFingersAreKeptAndPoorSwipesTakenAgain) {
    sim_e2e::SimPage page(pages::PageKind::KV560);
    Command("placement 0");
    // The verdict texts are picked by index from zero, so the verdict 5 set below is reported as
    // "quality is bad".
    const collect::CaptureRequest request{collect::GateSettings{}, {"Normal state", "too fast", "too slow", "too right",
                                                                    "too left", "quality is bad", "too short"}};
    for (int finger = 1; finger <= 3; ++finger) {
        Command("finger " + std::to_string(finger));
        const JudgedCapture clean = collect::CaptureAndJudge(*page.page, request);
        ASSERT_EQ(clean.result, JudgedCapture::Result::Image) << clean.failure;
        EXPECT_EQ(clean.width, 254);
        EXPECT_EQ(clean.height, 356);
        EXPECT_TRUE(clean.gate.keep) << clean.gate.reasons;
        EXPECT_GT(clean.checks.minutiae, 12);
        EXPECT_TRUE(clean.png);

        // The poor swipe follows the clean one of the same finger, so the clean quality is its
        // baseline.
        Command("verdict 5");
        const JudgedCapture poor = collect::CaptureAndJudge(*page.page, request);
        EXPECT_FALSE(poor.gate.keep);
        EXPECT_NE(poor.gate.reasons.find("the sensor says \"quality is bad\""), std::string::npos) << poor.gate.reasons;
        EXPECT_LT(poor.checks.quality, clean.checks.quality - 30);
    }
}

TEST(SimulatedCollection, AShortContactLeavesThePicturesBottomBlank) {
    sim_e2e::SimPage page(pages::PageKind::KV560);
    Command("placement 0");
    Command("verdict 6");
    const JudgedCapture capture = collect::CaptureAndJudge(*page.page, {});
    ASSERT_EQ(capture.result, JudgedCapture::Result::Image) << capture.failure;
    // For the 356-row picture band is 44 rows, so the middle band covers rows 134 to 177.
    const int band = capture.height / 8;
    EXPECT_GT(MeanGrey(capture, capture.height - band, band), 230.0);  // untouched: the sensor's blank
    EXPECT_LT(MeanGrey(capture, capture.height / 2 - band, band), 200.0);  // ridges
}

}  // namespace
