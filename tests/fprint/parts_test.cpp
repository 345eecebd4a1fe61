// The module's image placement and how it reads a minutia from the image.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <numbers>
#include <vector>

#include "detector_frame.h"
#include "image_placement.h"
#include "minutia_features.h"
#include "reader.h"
#include "reasons.h"

namespace fprint_test {
namespace {

using halvard::fingerprint::ImageSize;
using namespace halvard::fprint;

TEST(ImagePlacement, CentresPadsWithWhiteAndCropsWithoutScaling) {
    struct Case {
        ImageSize image;
        int dx, dy;
    };
    const ImageSize frame{8, 6};
    for (const Case c : {Case{{8, 6}, 0, 0}, Case{{4, 2}, 2, 2}, Case{{3, 3}, 2, 1}, Case{{12, 9}, -2, -2},
                         Case{{11, 2}, -2, 2}, Case{{1, 20}, 3, -7}}) {
        SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height);
        std::vector<uint8_t> image(c.image.Pixels());
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 200);
        std::vector<uint8_t> out(frame.Pixels(), 7);
        ASSERT_TRUE(PlaceCentred(image, c.image, frame, out));
        EXPECT_EQ(CentredPlacement(c.image, frame).dx, c.dx);
        EXPECT_EQ(CentredPlacement(c.image, frame).dy, c.dy);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const int sx = x - c.dx, sy = y - c.dy;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.image.width && sy < c.image.height;
                const uint8_t want = inside ? image[static_cast<size_t>(sy * c.image.width + sx)] : kWhite;
                EXPECT_EQ(out[static_cast<size_t>(y * frame.width + x)], want) << x << "," << y;
            }
        }
    }
}

TEST(ImagePlacement, RefusesBuffersSmallerThanTheirSizes) {
    std::vector<uint8_t> image(10), out(48, 7);
    EXPECT_FALSE(PlaceCentred(image, {4, 3}, {8, 6}, out));  // 12 pixels claimed, 10 given
    EXPECT_FALSE(PlaceCentred(std::vector<uint8_t>(12), {4, 3}, {8, 6}, std::span<uint8_t>(out).first(40)));
    EXPECT_EQ(out.front(), 7);  // nothing written
}

// Horizontal dark ridges, period 9 pixels, centred on y = 40 and 49: the one
// at y = 40 ends at x = 40, or (bifurcation) the valley between the two ends
// there, so that they join into one ridge to the left.
std::vector<uint8_t> RidgesWith(bool bifurcation) {
    constexpr int kW = 80, kH = 80;
    constexpr float kPeriod = 9.0f;
    std::vector<uint8_t> pixels(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float phase = std::cos(2 * std::numbers::pi_v<float> * (static_cast<float>(y) - 40.0f) / kPeriod);
            float ridge = phase;  // 1 on a ridge centre
            if (!bifurcation && x > 40 && std::abs(y - 40) < 4) ridge = -1;  // the ridge ends: valley beyond
            if (bifurcation && x < 40 && std::abs(y - 44) < 3) ridge = 1;   // the valley below ends: one wide ridge
            pixels[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(128 - 100 * ridge);
        }
    }
    return pixels;
}

TEST(MinutiaShape, DirectionPointsAwayFromTheSingleRidge) {
    const auto ending = RidgesWith(false);
    const MinutiaShape end = ReadMinutiaShape({ending, {80, 80}}, 40, 40);
    EXPECT_NEAR(std::cos(end.direction), 1.0f, 0.05f);  // along +x, into the valley the ridge opens into
    EXPECT_FALSE(end.bifurcation);
    EXPECT_GT(end.clarity, 0.5f);

    const auto split = RidgesWith(true);
    const MinutiaShape fork = ReadMinutiaShape({split, {80, 80}}, 40, 44.5f);
    EXPECT_NEAR(std::cos(fork.direction), 1.0f, 0.05f);  // towards the two branches
    EXPECT_TRUE(fork.bifurcation);
}

// The ridged part of an image is judged against the image's own contrast: a
// faint reader's ridges count, a white margin with sensor noise never does.
TEST(ContactArea, FaintRidgesCountWhiteNoiseDoesNot) {
    constexpr int kW = 160, kH = 120;
    for (const float depth : {10.0f, 100.0f}) {  // a faint and a strong print on the left half
        std::vector<uint8_t> pixels(static_cast<size_t>(kW * kH));
        uint32_t noise = 12345;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const float jitter = static_cast<float>(noise >> 29) - 3.5f;  // about +-4 grey levels
                const float ridge = x < kW / 2 ? depth * std::cos(2 * std::numbers::pi_v<float> * static_cast<float>(x) / 9.0f) : 0.0f;
                pixels[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(std::clamp(240.0f - depth + ridge + jitter, 0.0f, 255.0f));
            }
        const ContactArea area({pixels, {kW, kH}});
        EXPECT_TRUE(area.Inside(40, 60)) << "depth " << depth;
        EXPECT_TRUE(area.Inside(72, 60)) << "depth " << depth;  // the last block before the margin
        EXPECT_FALSE(area.Inside(120, 60)) << "depth " << depth;
        EXPECT_FALSE(area.Inside(4, 60)) << "depth " << depth;  // the image's own border
    }
}

TEST(ReaderFailures, LibfprintErrorsMapToTheReasonsPagesShow) {
    struct Case {
        GQuark domain;
        int code;
        const char* message;
        int32_t reason;
    };
    const GQuark usb = g_quark_from_static_string("g-usb-device-error-quark");
    for (const Case c : {Case{FP_DEVICE_ERROR, FP_DEVICE_ERROR_BUSY, "busy", HSR_Busy},
                         Case{FP_DEVICE_ERROR, FP_DEVICE_ERROR_REMOVED, "removed", HSR_NoDevice},
                         Case{FP_DEVICE_ERROR, FP_DEVICE_ERROR_NOT_SUPPORTED, "no", HSR_NotImplemented},
                         Case{FP_DEVICE_ERROR, FP_DEVICE_ERROR_PROTO, "protocol", HSR_GeneralFailure},
                         Case{G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Permission denied", HSR_AccessDenied},
                         Case{usb, 3, "Failed to open USB device: Permission denied", HSR_AccessDenied},
                         Case{usb, 1, "Failed to open USB device: timed out", HSR_GeneralFailure}}) {
        GError* error = g_error_new_literal(c.domain, c.code, c.message);
        const ReaderFailure failure = FailureFromError(error, HSR_GeneralFailure);
        EXPECT_EQ(failure.reason, c.reason) << c.message;
        EXPECT_EQ(failure.message, c.message);  // libfprint's words go to stderr as they are
        g_error_free(error);
    }
}

// libfprint's detector may see the picture turned (and inverted): the turn
// under which its binarised image lines up with the picture brings its
// minutiae back to the picture.
TEST(DetectorFrame, FindsTheTurnOfTheBinarisedImageAndUndoesIt) {
    const halvard::fingerprint::ImageSize size{60, 40};
    std::vector<uint8_t> picture(size.Pixels());
    for (int y = 0; y < size.height; ++y)  // an irregular ridge pattern, no symmetry
        for (int x = 0; x < size.width; ++x)
            picture[static_cast<size_t>(y * size.width + x)] =
                static_cast<uint8_t>(std::sin(0.3 * x + 0.01 * x * y) + std::cos(0.21 * y + 0.002 * x * x) > 0.3 ? 30 : 220);
    for (const DetectorTurn turn : {DetectorTurn::None, DetectorTurn::TopToBottom, DetectorTurn::LeftToRight, DetectorTurn::HalfTurn}) {
        SCOPED_TRACE(static_cast<int>(turn));
        // The detector's copy, binarised with ridges 1 (inverted against the picture).
        std::vector<uint8_t> binarized(size.Pixels());
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const MinutiaPosition at = ToPicture({x, y}, turn, size);
                binarized[static_cast<size_t>(y * size.width + x)] = picture[static_cast<size_t>(at.y * size.width + at.x)] < 128;
            }
        EXPECT_EQ(FindDetectorTurn({picture, size}, binarized), turn);
    }
    EXPECT_EQ(FindDetectorTurn({picture, size}, {}), DetectorTurn::None);  // no binarised image: as it is
    const MinutiaPosition corner = ToPicture({0, 0}, DetectorTurn::HalfTurn, size);
    EXPECT_EQ(corner.x, 59);
    EXPECT_EQ(corner.y, 39);
    EXPECT_EQ(ToPicture({5, 7}, DetectorTurn::TopToBottom, size).y, 32);
    EXPECT_EQ(ToPicture({5, 7}, DetectorTurn::LeftToRight, size).x, 54);
}

}  // namespace
}  // namespace fprint_test
