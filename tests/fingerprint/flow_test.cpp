// The ridge flow: read from a picture, compared under an alignment, made
// coarser, and grown by another capture's.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "flow_merge.h"
#include "orientation_field.h"

namespace halvard::fingerprint {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Straight ridges at `orientation` (radians) with a 9-pixel period.
std::vector<uint8_t> Stripes(ImageSize size, float orientation) {
    std::vector<uint8_t> pixels(size.Pixels());
    const float nx = -std::sin(orientation), ny = std::cos(orientation);  // across the ridges
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels[static_cast<size_t>(y * size.width + x)] = static_cast<uint8_t>(128 + 100 * std::cos(2 * kPi * (nx * x + ny * y) / 9));
    return pixels;
}

float AngleBetween(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), kPi);
    return std::min(d, kPi - d);
}

TEST(Flow, ReadsTheRidgeOrientationWhereThePrintIs) {
    const ImageSize size{160, 128};
    for (const float degrees : {0.0f, 30.0f, 90.0f, 135.0f}) {
        SCOPED_TRACE(degrees);
        const auto pixels = Stripes(size, degrees * kPi / 180);
        // Only the right half holds ridges; the picture sits 40 px into the frame.
        const auto field = FieldOfPicture(pixels, size, kFlowBlock, 40, 0, [](int x, int) { return x >= 40 + 80; });
        ASSERT_FALSE(field.Empty());
        EXPECT_EQ(field.originX, 40 + 80);
        EXPECT_EQ(field.columns, 5);
        EXPECT_EQ(field.rows, 8);
        for (const uint8_t code : field.cells) {
            ASSERT_NE(code, 0);
            EXPECT_LE(AngleBetween(CodeOrientation(code), degrees * kPi / 180), 7 * kPi / 180);
        }
        EXPECT_FALSE(field.At(40 + 70, 50));
        EXPECT_TRUE(field.At(40 + 130, 50));
    }
    // A flat picture has no flow at all.
    const std::vector<uint8_t> flat(size.Pixels(), 200);
    EXPECT_TRUE(FieldOfPicture(flat, size, kFlowBlock, 0, 0, [](int, int) { return true; }).Empty());
}

TEST(Flow, AgreementFollowsTheAlignment) {
    const ImageSize size{192, 192};
    const auto level = FieldOfPicture(Stripes(size, 0), size, kFlowBlock, 0, 0, [](int, int) { return true; });
    const auto steep = FieldOfPicture(Stripes(size, kPi / 2), size, kFlowBlock, 0, 0, [](int, int) { return true; });
    // Orientations are kept in 12-degree steps: a right angle is 84 or 96 degrees.
    const RigidMotion still;
    EXPECT_NEAR(CompareFlows(level, level, still).agreement, 1.0, 0.03);
    EXPECT_NEAR(CompareFlows(level, steep, still).agreement, -1.0, 0.03);
    // Turned a quarter about the middle, level ridges lie on steep ones.
    const RigidMotion quarter(kPi / 2, 96, 96, 96, 96);
    const FlowAgreement turned = CompareFlows(level, steep, quarter);
    EXPECT_NEAR(turned.agreement, 1.0, 0.03);
    EXPECT_GT(turned.blocks, 100);
    // Moved off the other field: nothing to compare.
    EXPECT_EQ(CompareFlows(level, level, RigidMotion(0, 0, 0, 1000, 0)).blocks, 0);
}

TEST(Flow, CoarserBlocksKeepTheOrientationAndTheRidgedShare) {
    const ImageSize size{128, 128};
    auto field = FieldOfPicture(Stripes(size, kPi / 3), size, kFlowBlock, 0, 0, [](int x, int) { return x < 72; });
    const auto coarse = Coarsened(field, 2);
    EXPECT_EQ(coarse.blockSize, 2 * kFlowBlock);
    EXPECT_EQ(coarse.columns, 2);  // the third column of blocks was only a quarter ridged
    for (const uint8_t code : coarse.cells) EXPECT_LE(AngleBetween(CodeOrientation(code), kPi / 3), 7 * kPi / 180);
}

TEST(Flow, GrowsByWhatAnotherCaptureShowsBeyondIt) {
    const ImageSize size{128, 128};
    const auto left = FieldOfPicture(Stripes(size, 0), size, kFlowBlock, 0, 0, [](int x, int) { return x < 64; });
    const auto right = FieldOfPicture(Stripes(size, kPi / 4), size, kFlowBlock, 0, 0, [](int x, int) { return x >= 32; });
    const OrientationField grown = GrownFlow(left, right, RigidMotion{});
    EXPECT_EQ(grown.originX, 0);
    EXPECT_EQ(grown.columns, 8);
    // The base's own blocks stay as they were; the others come from the addition.
    EXPECT_LE(AngleBetween(*grown.At(40, 40), 0), 7 * kPi / 180);
    EXPECT_LE(AngleBetween(*grown.At(100, 40), kPi / 4), 7 * kPi / 180);
    // An addition laid 32 px further right, turned: its orientations turn too.
    const OrientationField moved = GrownFlow(left, right, RigidMotion(kPi / 4, 64, 64, 96, 64));
    EXPECT_LE(AngleBetween(*moved.At(120, 64), kPi / 2), 7 * kPi / 180);
    EXPECT_EQ(GrownFlow(OrientationField{}, right, RigidMotion{}), OrientationField{});
}

}  // namespace
}  // namespace halvard::fingerprint
