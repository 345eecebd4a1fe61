// The checks on the images real readers gave (libfprint's recordings): the
// figures are computed and plausible, and the same once the image sits in the
// libfprint module's padded frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "finger_frames.h"
#include "quality/image_checks.h"

namespace halvard::quality::test {
namespace {

Picture ReadRecording(const std::filesystem::path& png) {
    const QImage image = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_Grayscale8);
    Picture p{image.width(), image.height(), std::vector<uint8_t>(static_cast<size_t>(image.width() * image.height()))};
    for (int y = 0; y < p.height; ++y) std::memcpy(&p.At(0, y), image.constScanLine(y), static_cast<size_t>(p.width));
    return p;
}

ImageChecks Check(const Picture& p) { return CheckImage(CaptureBuffer(p), p.width, p.height, kDpi, 30); }

std::map<std::string, Picture> Recordings() {
    std::map<std::string, Picture> found;
    for (const auto& entry : std::filesystem::directory_iterator(HALVARD_RECORDINGS_DIR)) {
        const auto png = entry.path() / "capture.png";
        if (std::filesystem::exists(png)) found.emplace(entry.path().filename().string(), ReadRecording(png));
    }
    return found;
}

bool RepeatsRowAbove(const Picture& p, int row) {
    const auto line = [&p](int y) { return p.pixels.data() + static_cast<size_t>(y * p.width); };
    return row > 0 && std::memcmp(line(row), line(row - 1), static_cast<size_t>(p.width)) == 0;
}

TEST(RecordingsTest, FiguresArePlausibleForEveryReader) {
    const auto recordings = Recordings();
    ASSERT_EQ(recordings.size(), 14u);
    std::map<std::string, int> quality;
    for (const auto& [reader, picture] : recordings) {
        SCOPED_TRACE(reader);
        ASSERT_FALSE(picture.pixels.empty());
        const ImageChecks c = Check(picture);
        // Every reader's image holds some finger with ridges darker than valleys
        // (the smallest: a swipe fragment of a few square millimetres).
        EXPECT_GT(c.areaMm2, 2.0);
        EXPECT_LE(c.areaMm2, c.widthMm * c.heightMm);
        EXPECT_LT(c.ridgeGrey, c.valleyGrey);
        EXPECT_GE(c.clarity, 0.35);
        EXPECT_LE(c.clarity, 1.0);
        EXPECT_GE(c.quality, 1);
        quality[reader] = c.quality;
        // The only stuck lines are rows that repeat the row above exactly (two
        // recordings of one reader family hold such a row).
        EXPECT_TRUE(c.stuckColumns.empty());
        EXPECT_LE(c.stuckRows.size(), reader.starts_with("uru4000") ? 1u : 0u);
        for (int row : c.stuckRows) EXPECT_TRUE(RepeatsRowAbove(picture, row)) << row;

        // In the libfprint module's frame (white padding, or cropping for the
        // long swipes) the figures keep their meaning.
        const Picture framed = PlaceCentred(picture, 384, 512);
        const ImageChecks f = Check(framed);
        const bool cropped = picture.width > 384 || picture.height > 512;
        if (!cropped) {
            EXPECT_NEAR(f.areaMm2, c.areaMm2, 0.1 * c.areaMm2 + 2);
            EXPECT_NEAR(f.quality, c.quality, 3);
        }
        EXPECT_TRUE(f.stuckColumns.empty());
        EXPECT_LE(f.stuckRows.size(), reader.starts_with("uru4000") ? 1u : 0u);
        for (int row : f.stuckRows) EXPECT_TRUE(RepeatsRowAbove(framed, row)) << row;
    }
    // Clear ridges over most of the image score highest; a small fragment of a
    // swipe and faint or speckled prints lowest.
    for (const char* clear : {"aes3500", "vfs5011"}) {
        EXPECT_GE(quality[clear], 50) << clear;
        for (const char* poor : {"aes2501", "uru4000-4500", "uru4000-msv2", "upektc_img"}) {
            EXPECT_LE(quality[poor], 15) << poor;
            EXPECT_GT(quality[clear], quality[poor]);
        }
    }
}

}  // namespace
}  // namespace halvard::quality::test
