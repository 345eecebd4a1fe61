// Evaluation sets drawn for tests and benchmarks: fingers from the shared
// renderer, each impression a variation of the finger's picture (turned,
// shifted, scaled, stretched, blurred, noisy, partly lifted) made by the shared
// impression maker, written as image files named <finger>_<impression>.<ext>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "impression.h"

namespace eval_test {

// The renderer draws each finger once, upright and centred, at this size.
inline constexpr halvard::fingerprint::ImageSize kFingerPicture{256, 360};

struct FingerSetSpec {
    int fingers = 10;
    int impressions = 8;
    halvard::fingerprint::ImpressionRange range;
    uint64_t seed = 1;
    std::string extension = "png";
    // Pictures of real fingers to make the impressions of, one finger each
    // (fingers is then their number); empty: the renderer's fingers.
    std::vector<std::filesystem::path> pictures;
};

// Impressions a little apart: what a careful user gives.
halvard::fingerprint::ImpressionRange EasyImpressions();
// Impressions far apart: turned up to 20 degrees, stretched, noisy, partly lifted.
halvard::fingerprint::ImpressionRange HardImpressions();
// Between the two, about as far apart as the impressions of a public FVC set:
// the benchmark's set.
halvard::fingerprint::ImpressionRange FvcLikeImpressions();

// The finger's picture and one impression of it (first row at the top).
halvard::fingerprint::GreyImage FingerPicture(int finger, uint64_t seed);
halvard::fingerprint::GreyImage FingerImpression(int finger, int impression, const FingerSetSpec& spec);

// Writes the set into dir (created); returns false when a file could not be written.
bool WriteFingerSet(const std::filesystem::path& dir, const FingerSetSpec& spec);

// Reads a grey picture (first row at the top); an empty image when it cannot.
halvard::fingerprint::GreyImage ReadGreyPicture(const std::filesystem::path& path);

// Writes one grey image in the format its extension names.
bool WriteGreyImage(const std::filesystem::path& path, const halvard::fingerprint::GreyImage& image);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace eval_test
