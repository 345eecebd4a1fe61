// One image contract from the module to the screen and the file: a picture's
// top row is at the top of the page's picture and of the saved bitmap (decoded
// by Qt), for the libfprint module (a picture with a marked top row fed to the
// virtual image device) and for the simulated sensor (a short contact leaves
// the bottom of its picture untouched, and its minutiae lie above that).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "feature_set.h"
#include "fprint_fixture.h"
#include "imaging/image_display.h"
#include "platform/qt/image_box.h"
#include "sim_module.h"

namespace fprint_test {
namespace {

namespace fs = std::filesystem;

// The picture top row first, as the page's image box paints it and as the
// saved bitmap decodes; both must agree.
struct Shown {
    QImage onPage;
    QImage inFile;
};

Shown ShowAndSave(std::span<const uint8_t> captureBuffer, int width, int height) {
    imaging::SetupImageDisplay(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    EXPECT_TRUE(imaging::CopyToDisplay(captureBuffer, static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    const fs::path file = fs::temp_directory_path() / ("halvard-contract-" + std::to_string(getpid()) + ".bmp");
    EXPECT_FALSE(imaging::SaveImageDisplay(file).has_value());
    Shown shown{platform::qt::ToQImage(*imaging::SnapshotImageDisplay()),
                QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_Grayscale8)};
    fs::remove(file);
    EXPECT_EQ(shown.onPage.size(), QSize(width, height));
    EXPECT_EQ(shown.inFile.size(), QSize(width, height));
    return shown;
}

uint8_t At(const QImage& image, int x, int y) { return image.constScanLine(y)[x]; }

// Grey-level spread of the rows [from, to) of a picture.
double RowSpread(const QImage& image, int from, int to) {
    double sum = 0, sum2 = 0, n = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x, n += 1) {
            const double g = At(image, x, y);
            sum += g;
            sum2 += g * g;
        }
    return std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
}

TEST_F(FprintTest, AReadersTopRowIsTheTopRowOnThePageAndInTheSavedBitmap) {
    // A finger with a black bar over its top rows, handed out top row first.
    std::vector<uint8_t> picture = FingerImage(3, 1);
    constexpr int kBar = 6;
    std::fill_n(picture.begin(), kBar * kFingerImage.width, 0);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(CaptureFed(picture, features, length), 0);

    const Shown shown = ShowAndSave(std::span(captureBuffer).subspan(4), frameWidth, frameHeight);
    const int dx = (frameWidth - kFingerImage.width) / 2, dy = (frameHeight - kFingerImage.height) / 2;
    size_t onPage = 0, inFile = 0;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            const bool inside = x >= dx && x < dx + kFingerImage.width && y >= dy && y < dy + kFingerImage.height;
            const uint8_t want = inside ? picture[static_cast<size_t>((y - dy) * kFingerImage.width + (x - dx))] : 255;
            onPage += At(shown.onPage, x, y) != want;
            inFile += At(shown.inFile, x, y) != want;
        }
    EXPECT_EQ(onPage, 0u);
    EXPECT_EQ(inFile, 0u);
    EXPECT_EQ(At(shown.inFile, dx, dy), 0);  // the bar, at the top

    // The minutiae lie on the finger below the bar, in the same picture.
    const auto set = halvard::fingerprint::DecodeFeatures(features);
    ASSERT_TRUE(set);
    ASSERT_FALSE(set->minutiae.empty());
    for (const auto& m : set->minutiae) EXPECT_GE(m.y, dy + kBar);
}

TEST(SimulatedSensor, AShortContactLeavesTheBottomOfThePictureUntouchedAndItsMinutiaeAboveIt) {
    using halvard::sim::test::SimModule;
    halvard::sim::test::Sensor sim;
    SimModule::Instance().Control<void (*)()>("halvard_sim_reset")();
    SimModule::Instance().Control<void (*)(int32_t)>("halvard_sim_set_placement_ms")(0);
    ASSERT_EQ(sim.SensorOpen(), 1);
    const auto [width, height] = sim.ImageSize();
    std::vector<uint8_t> buffer(4 + static_cast<size_t>(width) * static_cast<size_t>(height));
    ASSERT_EQ(sim.RegisterCaptureBuffer(buffer.data()), 1);
    SimModule::Instance().Control<void (*)(int32_t)>("halvard_sim_push_verdict")(HSV_TooShort);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(sim.Capture(features, length), 0);

    const Shown shown = ShowAndSave(std::span(buffer).subspan(4), width, height);
    EXPECT_EQ(shown.onPage, shown.inFile);
    // At least the bottom 40 % of the rows are untouched (noise only), the top
    // carries ridges.
    const int untouchedFrom = height * 55 / 100 + 1;
    EXPECT_LT(RowSpread(shown.inFile, untouchedFrom, height), 10.0);
    EXPECT_GT(RowSpread(shown.inFile, 0, height / 2), 25.0);
    const auto set = halvard::fingerprint::DecodeFeatures(features);
    ASSERT_TRUE(set);
    ASSERT_FALSE(set->minutiae.empty());
    for (const auto& m : set->minutiae) EXPECT_LT(m.y, untouchedFrom);
}

}  // namespace
}  // namespace fprint_test
