/*
 * Makes the test fingers from recorded reader captures: a fixed table of recordings, each loaded
 * from its PNG and turned upright by its flip and inversion flags, then impressions of it drawn by
 * MakeImpression within one fixed range. A caller loads a print once with UprightPrint and passes
 * it to RealImpression for each impression it needs.
 */
#include "recorded_prints.h"

#include <QImage>
#include <QString>
#include <array>

#include "rng.h"

namespace fprint_test {

using halvard::fingerprint::GreyImage;
using halvard::fingerprint::ImpressionRange;

namespace {

// The flips and inversion are those libfprint's drivers declare for their
// images, so the print is fed the way their detector sees it.
constexpr std::array<RecordedPrint, 14> kPrints = {{
    {"egis0570", true, true, false, false},
    {"vfs0050", true, false, false, false},
    {"vfs5011", true, false, false, false},
    {"aes3500", true, true, true, true},
    {"nb1010", true, false, false, false},
    {"upektc_img", true, false, false, false},
    {"vfs301", false, true, true, false},
    {"vfs7552", false, false, false, false},
    {"elanspi", false, true, false, false},
    {"elan", false, false, false, false},
    {"elan-cobo", false, false, false, false},
    {"aes2501", false, false, false, false},
    {"uru4000-4500", false, true, false, false},
    {"uru4000-msv2", false, true, false, false},
}};

}  // namespace

std::span<const RecordedPrint> RecordedPrints() { return kPrints; }

std::optional<GreyImage> UprightPrint(const RecordedPrint& print) {
    const QString path = QStringLiteral(HALVARD_RECORDINGS_DIR "/%1/capture.png").arg(QString::fromUtf8(print.reader.data(), static_cast<qsizetype>(print.reader.size())));
    QImage image(path);
    // A missing or undecodable file gives a null image, reported as nullopt so the caller can skip
    // that print.
    if (image.isNull()) return std::nullopt;
    // Grayscale8 makes each pixel one byte for the scan-line reads below; columnsReversed flips
    // horizontally and rowsReversed vertically.
    image = image.convertToFormat(QImage::Format_Grayscale8).mirrored(print.columnsReversed, print.rowsReversed);
    GreyImage out{{image.width(), image.height()}, {}};
    out.pixels.reserve(out.size.Pixels());
    for (int y = 0; y < image.height(); ++y) {
        // Rows are read one at a time because a QImage row may carry padding past its width.
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) out.pixels.push_back(print.inverted ? static_cast<uint8_t>(255 - row[x]) : row[x]);
    }
    return out;
}

ImpressionRange RealImpressionRange() {
    ImpressionRange range;
    range.maxRotationDegrees = 12;
    range.maxShiftPixels = 15;
    range.maxScale = 0.04f;
    range.maxBlurSigma = 0.8f;
    range.noise = 4;
    range.canvas = {400, 560};
    return range;
}

GreyImage RealImpression(const GreyImage& upright, int printIndex, int impression, uint64_t seed) {
    // With impression below 10 and at most 14 prints, each seed, print and impression gets its own
    // value below the next seed's: seed 2, print 3, impression 6 gives 2046.
    return halvard::fingerprint::MakeImpression(upright, RealImpressionRange(),
                                                seed * 1000 + static_cast<uint64_t>(printIndex + 1) * 10 + static_cast<uint64_t>(impression));
}

}  // namespace fprint_test
