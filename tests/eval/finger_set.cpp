/*
 * Builds evaluation sets. A picture of each finger is rendered or read, then MakeImpression varies
 * it once per impression with a seed drawn from the set's seed, the finger and the impression
 * number, and each result is saved through Qt as a grey image file. FingerImpression and
 * WriteFingerSet derive that seed the same way, so FingerImpression(f, i, spec) gives the image
 * written as f_i whenever spec.pictures is empty. TempFolder gives each test a folder of its own
 * and removes it afterwards.
 */
#include "finger_set.h"

#include <unistd.h>

#include <QImage>

#include <atomic>
#include <cstring>

#include "finger_pose.h"
#include "finger_renderer.h"
#include "rng.h"

namespace eval_test {

using namespace halvard::fingerprint;

ImpressionRange EasyImpressions() {
    ImpressionRange range;
    range.maxRotationDegrees = 4;
    range.maxShiftPixels = 8;
    range.maxScale = 0.01f;
    range.elasticPixels = 0;
    range.maxBlurSigma = 0.3f;
    range.noise = 3;
    range.maxLiftedFraction = 0;
    range.canvas = {300, 400};
    return range;
}

ImpressionRange HardImpressions() {
    ImpressionRange range;
    range.maxRotationDegrees = 20;
    range.maxShiftPixels = 40;
    range.maxScale = 0.05f;
    range.elasticPixels = 8;
    range.maxBlurSigma = 1.5f;
    range.noise = 20;
    range.maxLiftedFraction = 0.5f;
    range.canvas = {300, 400};
    return range;
}

// Only rotation and lifted fraction are narrowed; shift, scale, stretch, blur and noise stay at
// the hard range's values.
ImpressionRange FvcLikeImpressions() {
    ImpressionRange range = HardImpressions();
    range.maxRotationDegrees = 12;
    range.maxLiftedFraction = 0.3f;
    return range;
}

GreyImage FingerPicture(int finger, uint64_t seed) {
    GreyImage picture{kFingerPicture, std::vector<uint8_t>(kFingerPicture.Pixels())};
    Pose pose;  // upright, centred
    pose.pressure = 0.9f;
    pose.noise = 3;
    // The pose is fixed, so a finger's picture depends only on the finger number and the set's
    // seed; every impression of it starts from the same picture.
    RenderFinger(seed, finger, pose, MixSeed(seed ^ 0x5045), kFingerPicture, picture.pixels);
    return picture;
}

GreyImage FingerImpression(int finger, int impression, const FingerSetSpec& spec) {
    const GreyImage picture = FingerPicture(finger, spec.seed);
    // Finger numbers sit 20 bits up, so they stay apart from impression numbers below 2^20. For
    // example, seed 1, finger 3 and impression 2 give 1 ^ 3145728 ^ 2 = 3145731, which is then
    // mixed.
    return MakeImpression(picture, spec.range, MixSeed(spec.seed ^ (uint64_t(finger) << 20) ^ uint64_t(impression)));
}

bool WriteGreyImage(const std::filesystem::path& path, const GreyImage& image) {
    QImage out(image.size.width, image.size.height, QImage::Format_Grayscale8);
    // Rows are copied one at a time because a QImage scanline may be padded past the width. The
    // pixels must hold at least width x height bytes, first row first.
    for (int y = 0; y < image.size.height; ++y)
        std::memcpy(out.scanLine(y), image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.size.width),
                    static_cast<size_t>(image.size.width));
    return out.save(QString::fromStdString(path.string()));
}

GreyImage ReadGreyPicture(const std::filesystem::path& path) {
    // A file that cannot be read gives a null QImage, and converting it stays null, so the empty
    // image is returned. WriteFingerSet catches that through size.Valid().
    const QImage image = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull()) return {};
    GreyImage out{{image.width(), image.height()}, std::vector<uint8_t>(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()))};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()), image.constScanLine(y),
                    static_cast<size_t>(image.width()));
    return out;
}

bool WriteFingerSet(const std::filesystem::path& dir, const FingerSetSpec& spec) {
    std::filesystem::create_directories(dir);
    // Given pictures override spec.fingers. Fingers are numbered from 1, so picture k becomes
    // finger k + 1 in the file names. With no fingers or no impressions nothing is written and the
    // result is still true.
    const int fingers = spec.pictures.empty() ? spec.fingers : static_cast<int>(spec.pictures.size());
    for (int f = 1; f <= fingers; ++f) {
        const GreyImage picture = spec.pictures.empty() ? FingerPicture(f, spec.seed) : ReadGreyPicture(spec.pictures[static_cast<size_t>(f - 1)]);
        if (!picture.size.Valid()) return false;
        for (int i = 1; i <= spec.impressions; ++i) {
            const GreyImage impression = MakeImpression(picture, spec.range, MixSeed(spec.seed ^ (uint64_t(f) << 20) ^ uint64_t(i)));
            const auto name = std::to_string(f) + "_" + std::to_string(i) + "." + spec.extension;
            if (!WriteGreyImage(dir / name, impression)) return false;
        }
    }
    return true;
}

TempFolder::TempFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    // The process id keeps concurrent test processes apart, and the counter keeps folders of one
    // process apart even when they share a name.
    path_ = std::filesystem::temp_directory_path() /
            ("halvard-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left under the same name by an earlier process that had this id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace eval_test
