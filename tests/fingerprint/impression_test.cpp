// Impressions made from one picture: reproducible from the seed, placed where
// the drawn pose says, and within the bounds asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "impression.h"

namespace halvard::fingerprint {
namespace {

// A white picture with one dark 3x3 spot at (sx, sy).
GreyImage Spot(ImageSize size, int sx, int sy) {
    // Starts all white so the only ink is the 3x3 spot; the loops write rows sy-1 to sy+1 without
    // bounds checks, so callers keep the spot at least one pixel inside the image.
    GreyImage image{size, std::vector<uint8_t>(size.Pixels(), 255)};
    for (int y = sy - 1; y <= sy + 1; ++y)
        for (int x = sx - 1; x <= sx + 1; ++x) image.pixels[size_t(y * size.width + x)] = 0;
    return image;
}

// Centre of the dark pixels of an image.
std::pair<double, double> DarkCentre(const GreyImage& image) {
    // Centroid weighted by ink (255 minus grey); pixels with ink of 60 or less are skipped so
    // faint blur tails and noise don't pull the centre, and with no inked pixel n stays 0 and both
    // divisions give NaN.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.size.height; ++y)
        for (int x = 0; x < image.size.width; ++x) {
            const double ink = 255.0 - image.pixels[size_t(y * image.size.width + x)];
            if (ink > 60) sx += ink * x, sy += ink * y, n += ink;
        }
    return {sx / n, sy / n};
}

// Zero noise and zero blur make rendered pixels depend on the pose alone, so positions and grey
// values can be checked exactly.
ImpressionRange Quiet() {
    ImpressionRange range;
    range.noise = 0;
    range.maxBlurSigma = 0;
    return range;
}

TEST(Impressions, TheSameSeedGivesTheSameImpressionAnotherSeedAnother) {
    const GreyImage source = Spot({120, 160}, 40, 50);
    ImpressionRange range;
    range.canvas = {200, 240};
    range.elasticPixels = 3;
    range.maxLiftedFraction = 0.2f;
    // Seed 7 twice and seed 8 once: equal seeds must give identical pixels, a different seed
    // different ones.
    const GreyImage a = MakeImpression(source, range, 7), b = MakeImpression(source, range, 7), c = MakeImpression(source, range, 8);
    EXPECT_EQ(a.size, range.canvas);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels);
}

TEST(Impressions, APointLandsWhereThePoseSaysForEverySeed) {
    const ImageSize size{180, 220};
    const GreyImage source = Spot(size, 130, 60);  // off centre, so turning moves it
    ImpressionRange range = Quiet();
    range.maxRotationDegrees = 20;
    range.canvas = {400, 560};
    // Each seed draws a pose that must keep within the range's rotation, shift and scale bounds,
    // and the spot's rendered centroid must land within 0.6 pixel of where SourceToImpression maps
    // (130, 60).
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        const ImpressionPose pose = DrawImpressionPose(range, seed);
        EXPECT_LE(std::abs(pose.rotation), 20.0f * std::numbers::pi_v<float> / 180.0f);
        EXPECT_LE(std::abs(pose.dx), range.maxShiftPixels);
        EXPECT_LE(std::abs(pose.scale - 1.0f), range.maxScale);
        float ex, ey;
        SourceToImpression(pose, size, range.canvas, 130, 60, ex, ey);
        const auto [x, y] = DarkCentre(RenderImpression(source, pose, range, 1));
        EXPECT_NEAR(x, ex, 0.6) << "seed " << seed;
        EXPECT_NEAR(y, ey, 0.6) << "seed " << seed;
    }
}

TEST(Impressions, TurningIsCounterClockwiseOnScreen) {
    ImpressionPose pose;
    pose.rotation = std::numbers::pi_v<float> / 2;
    float x, y;
    // A point right of the centre goes above it (rows grow downwards).
    SourceToImpression(pose, {100, 100}, {100, 100}, 80, 50, x, y);
    // Centre (50, 50): the point is 30 to the right, and a quarter turn puts it 30 above, at (50,
    // 20).
    EXPECT_NEAR(x, 50, 1e-3);
    EXPECT_NEAR(y, 20, 1e-3);
}

TEST(Impressions, ALiftedSideIsWhiteAndNoiseAndBlurStayWithinBounds) {
    const ImageSize size{100, 100};
    const GreyImage grey{size, std::vector<uint8_t>(size.Pixels(), 128)};
    ImpressionRange range = Quiet();
    range.canvas = size;
    ImpressionPose pose;  // no turn, no shift: the picture covers the canvas
    // With side 2 lifted by a fraction of 0.3, the test expects column 90 to be white and column
    // 20 to keep the source grey of 128.
    pose.liftedSide = 2;
    pose.liftedFraction = 0.3f;
    const GreyImage lifted = RenderImpression(grey, pose, range, 1);
    EXPECT_EQ(lifted.pixels[size_t(50 * 100 + 90)], 255);  // right side untouched
    EXPECT_EQ(lifted.pixels[size_t(50 * 100 + 20)], 128);

    // With noise 4 and blur sigma 1 on flat grey 128, the mean must stay within 0.5 of 128 and the
    // spread within 1 of 4.
    range.noise = 4;
    pose.liftedFraction = 0;
    pose.blurSigma = 1.0f;
    const GreyImage noisy = RenderImpression(grey, pose, range, 1);
    double sum = 0, sq = 0;
    for (uint8_t v : noisy.pixels) sum += v, sq += double(v) * v;
    // Standard deviation as the square root of the mean of squares minus the squared mean, over
    // all 10000 pixels.
    const double mean = sum / noisy.pixels.size(), sd = std::sqrt(sq / noisy.pixels.size() - mean * mean);
    EXPECT_NEAR(mean, 128, 0.5);
    EXPECT_NEAR(sd, 4, 1);
}

TEST(Impressions, AnEmptySourceOrCanvasGivesAnEmptyImage) {
    // Three inputs must each give an empty image: a default source, a canvas of zero width, and a
    // 20x20 source whose buffer holds only 10 of its 400 pixels.
    EXPECT_TRUE(MakeImpression(GreyImage{}, ImpressionRange{}, 1).pixels.empty());
    ImpressionRange range;
    range.canvas = {0, 10};
    EXPECT_TRUE(MakeImpression(Spot({20, 20}, 10, 10), range, 1).pixels.empty());
    const GreyImage shortBuffer{{20, 20}, std::vector<uint8_t>(10, 0)};
    EXPECT_TRUE(MakeImpression(shortBuffer, ImpressionRange{}, 1).pixels.empty());
}

}  // namespace
}  // namespace halvard::fingerprint
