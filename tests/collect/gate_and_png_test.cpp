// The quality gate's verdicts, and the PNG files as an independent reader
// (Qt's) decodes them.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "collect/grey_png.h"
#include "collect/quality_gate.h"

namespace {

using halvard::quality::ImageChecks;

// Sets only the quality and stuck lines; every other check keeps its default.
ImageChecks Checks(int quality, std::vector<int> stuckRows = {}, std::vector<int> stuckColumns = {}) {
    ImageChecks checks;
    checks.quality = quality;
    checks.stuckRows = std::move(stuckRows);
    checks.stuckColumns = std::move(stuckColumns);
    return checks;
}

// Reasons are joined with "; " in this order: sensor verdict, quality, rows, columns, with "row"
// or "rows" following the count. Verdict 0 passes whatever its name. A nonzero verdict with no
// name is quoted by number. With the gate's second field false, stuck lines no longer refuse.
// Quality 0 passes a lowest quality of 0, since it is not below it.
TEST(QualityGate, KeepsOnlyANormalSwipeAtTheLowestQualityWithoutDefects) {
    const collect::GateSettings gate{40, true};
    struct Case {
        ImageChecks checks;
        int verdict;
        const char* name;
        collect::GateSettings gate;
        std::string reasons;  // empty: kept
    };
    for (const auto& c : std::vector<Case>{
             {Checks(40), 0, "Normal state", gate, ""},
             {Checks(39), 0, "Normal state", gate, "quality 39 is below 40"},
             {Checks(80), 5, "quality is bad", gate, "the sensor says \"quality is bad\""},
             {Checks(80), 9, "", gate, "the sensor's verdict is 9"},
             {Checks(80, {40}), 0, "", gate, "stuck row 40"},
             {Checks(10, {3, 4}, {7}), 6, "too short", gate,
              "the sensor says \"too short\"; quality 10 is below 40; stuck rows 3, 4; stuck column 7"},
             {Checks(80, {3, 4}, {7}), 0, "", {40, false}, ""},
             {Checks(0), 0, "", {0, true}, ""},
         }) {
        const auto verdict = collect::JudgeImpression(c.checks, c.verdict, c.name, c.gate);
        EXPECT_EQ(verdict.keep, c.reasons.empty()) << c.reasons;
        EXPECT_EQ(verdict.reasons, c.reasons);
    }
}

TEST(GreyPng, DecodesToTheSamePixelsTopRowFirstAt500Dpi) {
    // A width that is not a multiple of 4 would expose any row padding mixed into the pixels.
    constexpr int kWidth = 254, kHeight = 7;  // a width that is not a multiple of 4
    std::vector<std::uint8_t> pixels(kWidth * kHeight);
    // The values depend on both the index and the row, so a shifted or swapped row shows up as a
    // mismatch.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 + i / kWidth);
    const auto png = collect::EncodeGreyPng(pixels, kWidth, kHeight, 500.0);
    ASSERT_TRUE(png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png->data(), int(png->size()), "PNG"));
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // 500 dpi is 500 / 0.0254 ≈ 19685.04 dots per metre, which Qt reports as 19685.
    EXPECT_EQ(image.dotsPerMeterX(), 19685);
    EXPECT_EQ(image.dotsPerMeterY(), 19685);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(image.constScanLine(y)[x], pixels[std::size_t(y * kWidth + x)]) << x << "," << y;

    // A pixel count that does not match width × height, or an empty 0×0 image, gives no PNG.
    EXPECT_FALSE(collect::EncodeGreyPng(pixels, kWidth, kHeight + 1, 500.0));
    EXPECT_FALSE(collect::EncodeGreyPng({}, 0, 0, 500.0));
}

}  // namespace
