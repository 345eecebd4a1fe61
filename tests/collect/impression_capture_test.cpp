// One capture for a collection through a page's sensor library: the picture
// the right way up, the sensor's verdict and the gate, failures and
// time-outs told apart, and the page's own log and features left alone.
#include <gtest/gtest.h>

#include <QImage>

#include "collect/impression_capture.h"
#include "pages/base_page.h"
#include "sdk/sensor_module_abi.h"
#include "tests/support/page_fixture.h"

namespace {

using collect::JudgedCapture;
using testing_support::FakeSensorLibrary;
using testing_support::PageFixture;

// Puts the reason into the low bits of a 0xA007 status word. For HSR_CaptureFailed, the tests
// expect this word as 0xA0070601(-1537).
constexpr int32_t Failure(int32_t reason) { return static_cast<int32_t>(0xA0070000u | uint32_t(reason)); }

class ImpressionCaptureTest : public testing::Test {
protected:
    // The fake sensor gives a 5×3 image, and the library is opened before each capture.
    ImpressionCaptureTest() {
        page_.fake.imageWidth = 5;
        page_.fake.imageHeight = 3;
        page_.Open();
    }
    JudgedCapture Capture() { return collect::CaptureAndJudge(*page_.page, request_); }

    PageFixture page_{pages::PageKind::KV560};
    // A lowest quality of 0 means quality never refuses. The verdict names are indexed by verdict
    // number, so verdict 5 reads "quality is bad".
    collect::CaptureRequest request_{{0, true}, {"Normal state", "too fast", "too slow", "too right", "too left", "quality is bad"}};
};

TEST_F(ImpressionCaptureTest, ThePictureStandsAsThePageShowsItAndTheFileHoldsIt) {
    const std::string log = page_.Log();
    const JudgedCapture capture = Capture();
    // The buffer rows 0–4, 5–9 and 10–14 come back in reverse order, so the last buffer row leads.
    ASSERT_EQ(capture.result, JudgedCapture::Result::Image);
    ASSERT_EQ(capture.width, 5);
    ASSERT_EQ(capture.height, 3);
    // The buffer's row 0 is the picture's bottom row.
    EXPECT_EQ(capture.picture, (std::vector<std::uint8_t>{10, 11, 12, 13, 14, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}));
    EXPECT_EQ(capture.checks.widthPx, 5);
    EXPECT_EQ(capture.verdictName, "Normal state");
    EXPECT_TRUE(capture.gate.keep);
    ASSERT_TRUE(capture.png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(capture.png->data(), int(capture.png->size()), "PNG"));
    ASSERT_EQ(image.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image.constScanLine(y)[x], capture.picture[std::size_t(y * 5 + x)]);

    // The capture writes nothing to the page's log and stores no features.
    EXPECT_EQ(page_.Log(), log);
    EXPECT_EQ(page_.page->State().store.featureLength, 0);
}

// A refused image is judged but never encoded, so png stays empty.
TEST_F(ImpressionCaptureTest, ARefusedImageIsNotEncoded) {
    page_.fake.swipeVerdict = 5;
    const JudgedCapture capture = Capture();
    ASSERT_EQ(capture.result, JudgedCapture::Result::Image);
    EXPECT_FALSE(capture.gate.keep);
    EXPECT_EQ(capture.gate.reasons, "the sensor says \"quality is bad\"");
    EXPECT_FALSE(capture.png);
}

TEST_F(ImpressionCaptureTest, ATimeOutIsToldFromAFailureWithTheModulesWords) {
    page_.fake.captureImage = [](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) { return Failure(HSR_Timeout); };
    // A time-out comes back with no failure text.
    EXPECT_EQ(Capture().result, JudgedCapture::Result::TimedOut);
    page_.fake.captureImage = [](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) {
        FakeSensorLibrary::SetLastErrorText("reader: transfer failed");
        return Failure(HSR_CaptureFailed);
    };
    const JudgedCapture failed = Capture();
    EXPECT_EQ(failed.result, JudgedCapture::Result::Failed);
    // The failure reads as the status word in hex, the word in decimal, "; ", then the library's
    // last error text.
    EXPECT_EQ(failed.failure, "0xA0070601(-1537); reader: transfer failed");
    EXPECT_TRUE(failed.picture.empty());
}

TEST(ImpressionCaptureHt420, ATimeOutIsTheTranslatedZero) {
    PageFixture page(pages::PageKind::HT420);
    page.Open();
    page.fake.captureImage = [](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) { return Failure(HSR_Timeout); };
    // The library translates a time-out to 0, as the HT420 library does.
    page.fake.setMode = [](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
        if (code != HSM_ModelOrTranslate || *static_cast<int32_t*>(p1) != HSX_TranslateHt420) return std::nullopt;
        auto* value = static_cast<int32_t*>(p2);
        if (*value != Failure(HSR_Timeout)) return std::nullopt;
        *value = HT4_Timeout;
        return 0;
    };
    // The time-out still comes back as TimedOut after translation, even with a default request.
    EXPECT_EQ(collect::CaptureAndJudge(*page.page, {}).result, JudgedCapture::Result::TimedOut);
}

}  // namespace
