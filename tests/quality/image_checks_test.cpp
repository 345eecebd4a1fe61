// The figures of one image and the status bar's line.
#include <gtest/gtest.h>

#include "finger_frames.h"
#include "quality/image_checks.h"

namespace halvard::quality::test {
namespace {

TEST(ImageChecksTest, SizesAreaAndContrastOfACleanFinger) {
    const Picture finger = RenderFinger(2, CentredPose());
    const ImageChecks c = CheckImage(CaptureBuffer(finger), finger.width, finger.height, kDpi, 41);
    EXPECT_EQ(c.widthPx, 256);
    EXPECT_EQ(c.heightPx, 360);
    EXPECT_NEAR(c.widthMm, 13.0, 0.01);   // 256 px at 500 dpi
    EXPECT_NEAR(c.heightMm, 18.29, 0.01);
    EXPECT_EQ(c.minutiae, 41);
    // The pad covers most of the frame; its rim and the corners do not count.
    EXPECT_GT(c.areaShare, 0.6);
    EXPECT_LT(c.areaShare, 0.95);
    EXPECT_NEAR(c.areaMm2, c.areaShare * c.widthMm * c.heightMm, 0.01);
    // The renderer draws ridges at about 30-60 and valleys at about 200-230.
    EXPECT_LT(c.ridgeGrey, 80);
    EXPECT_GT(c.valleyGrey, 180);
    EXPECT_GT(c.clarity, 0.85);
    EXPECT_LE(c.clarity, 1.0);
    // At half the resolution the same pixels are twice the millimetres.
    const ImageChecks coarse = CheckImage(CaptureBuffer(finger), finger.width, finger.height, 250, 41);
    EXPECT_NEAR(coarse.widthMm, 26.0, 0.01);
}

TEST(ImageChecksTest, BadInputGivesEmptyFiguresAndNoRead) {
    const std::vector<uint8_t> tooShort(100 * 100 - 1, 0);
    for (const auto& [w, h] : {std::pair{100, 100}, std::pair{0, 100}, std::pair{100, -1}}) {
        const ImageChecks c = CheckImage(tooShort, w, h, kDpi, 5);
        EXPECT_EQ(c.widthPx, 0);
        EXPECT_EQ(c.quality, 0);
    }
    // Without a resolution there are pixels but no millimetres.
    const ImageChecks noDpi = CheckImage(tooShort, 50, 50, 0, 5);
    EXPECT_EQ(noDpi.widthPx, 50);
    EXPECT_EQ(noDpi.widthMm, 0);
    EXPECT_EQ(noDpi.quality, 0);
    // Smaller than one block, and a single line.
    const std::vector<uint8_t> tiny(7 * 3, 90);
    EXPECT_EQ(CheckImage(tiny, 7, 3, kDpi, 0).quality, 0);
    EXPECT_EQ(CheckImage(tiny, 21, 1, kDpi, 0).quality, 0);
}

TEST(StatusTextTest, ReadsAsTheStatusBarShowsIt) {
    ImageChecks c;
    c.widthPx = 256;
    c.heightPx = 360;
    c.quality = 78;
    c.minutiae = 41;
    c.areaShare = 0.6249;
    c.clarity = 0.7060;
    EXPECT_EQ(StatusText(c), "256 x 360 px \u00B7 quality 78 \u00B7 41 minutiae \u00B7 area 62 % \u00B7 clarity 0.71 \u00B7 no defects");
    c.stuckRows = {4, 9};
    c.stuckColumns = {3};
    EXPECT_EQ(StatusText(c), "256 x 360 px \u00B7 quality 78 \u00B7 41 minutiae \u00B7 area 62 % \u00B7 clarity 0.71 \u00B7 2 stuck rows, 1 stuck column");
    c.stuckRows = {};
    c.stuckColumns = {1, 2, 3};
    c.minutiae = 1;
    c.clarity = 1.0;
    c.areaShare = 1.0;
    EXPECT_EQ(StatusText(c), "256 x 360 px \u00B7 quality 78 \u00B7 1 minutia \u00B7 area 100 % \u00B7 clarity 1.00 \u00B7 3 stuck columns");
    c.stuckRows = {7};
    c.stuckColumns = {};
    c.clarity = 0.05;
    EXPECT_EQ(StatusText(c), "256 x 360 px \u00B7 quality 78 \u00B7 1 minutia \u00B7 area 100 % \u00B7 clarity 0.05 \u00B7 1 stuck row");
}

}  // namespace
}  // namespace halvard::quality::test
