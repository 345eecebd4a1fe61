// One evaluation run over a set of images: features once per image, then
// Halvard's matcher on the FVC pairs and on the pages' own way (enroll from
// three impressions, identify the rest), and libfprint's matcher beside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "eval/error_rates.h"
#include "eval/sample_set.h"
#include "feature_set.h"
#include "image_size.h"

namespace halvard::eval {

class LibfprintMatcher;

// An image as read from its file, already at 500 dpi; problem says why not.
struct LoadedImage {
    std::vector<uint8_t> pixels;  // row-major, first row at the top, ridges dark
    fingerprint::ImageSize size;
    std::string problem;
};
using ImageLoader = std::function<LoadedImage(const std::filesystem::path&)>;

// What libfprint's matcher is given (see libfprint_protocol.cpp).
struct LibfprintProtocol {
    int fingers = -1;          // the first this many fingers; -1 all
    int impostorFingers = 5;   // other enrolled fingers each probe is compared with; -1 all
    bool allProbes = false;    // every impression not enrolled, not only the first
};

struct EvalOptions {
    ImageLoader load;
    bool libfprint = true;      // measure libfprint's matcher beside
    LibfprintProtocol libfprintProtocol;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));  // for features and comparisons
    // Called (from any thread, one call at a time) as work gets done.
    std::function<void(int done, int total)> progress;
};

struct ImageRecord {
    std::filesystem::path path;
    int finger = 0;       // index into the set's fingers
    int impression = 0;   // 1, 2, ...
    bool loaded = false;  // read, greyscale, of the set's size (set once, before features)
    bool usable = false;  // loaded, and libfprint's detector could look at it
    int detected = 0;     // minutiae libfprint found
    fingerprint::FeatureSet features;  // as the module hands them out
    bool enrollable = false;  // enough minutiae for a template
    std::vector<uint8_t> pixels;       // the image at 500 dpi (kept for libfprint)
    fingerprint::ImageSize size;
};

// One comparison. probe and reference are image indices; for the pages' way
// and libfprint's, reference is a finger index (its enrolled template).
struct Comparison {
    int probe = 0;
    int reference = 0;
    bool genuine = false;
    double score = 0;
    bool accepted = false;
};

// The decisions at the matcher's own threshold.
struct OperatingPoint {
    int genuine = 0, genuineRejected = 0;
    int impostor = 0, impostorAccepted = 0;
    double Fnmr() const { return genuine ? static_cast<double>(genuineRejected) / genuine : 0; }
    double Fmr() const { return impostor ? static_cast<double>(impostorAccepted) / impostor : 0; }
};

struct HalvardFigures {
    std::vector<Comparison> pairs;  // FVC genuine and impostor pairs
    std::optional<ErrorRates> rates;
    OperatingPoint operatingPoint;  // score >= 20 with at least 9 paired minutiae
    int failuresToEnrol = 0;        // usable images with too few minutiae for a template
    int genuineWithFailure = 0;     // genuine pairs counted as rejected because of one
    int impostorLeftOut = 0;        // impostor pairs not compared because of one
    double microsPerComparison = 0;
};

struct PageFigures {
    int fingers = 0;           // fingers with at least four impressions
    int enrolled = 0;          // of them, enrolled from their first three
    std::vector<std::string> refusals;  // finger name and why
    int attempts = 0;          // remaining impressions identified
    int rank1 = 0;             // best-scoring enrolled finger was the right one
    int pageFound = 0;         // the page's answer (first accepted in file order) was right
    int pageWrong = 0;         // it named another finger
    int pageFailed = 0;        // it answered "Failed" or could not begin
    std::vector<Comparison> comparisons;  // probe image against enrolled finger
};

struct LibfprintFigures {
    bool ran = false;
    std::string failure;       // why it did not run
    LibfprintProtocol protocol;
    int stages = 0;            // images per enrollment
    int fingers = 0;           // fingers offered to it
    int enrolled = 0;
    std::vector<std::string> refusals;
    OperatingPoint operatingPoint;  // at its own threshold
    int unread = 0;            // probes it could not read (counted as rejected genuine attempts)
    bool scoresKnown = false;  // bozorth3's scores were read from libfprint's log
    std::optional<ErrorRates> rates;  // from those scores (exact up to its threshold)
    std::vector<Comparison> comparisons;
    double seconds = 0;
};

struct EvaluationResult {
    std::vector<std::string> fingerNames;
    std::vector<ImageRecord> images;
    std::vector<std::string> problems;   // each names its file
    fingerprint::ImageSize size;         // the set's image size (at 500 dpi)
    int usableImages = 0;
    HalvardFigures halvard;
    PageFigures page;
    LibfprintFigures libfprint;
    double seconds = 0;
    bool Evaluated() const { return halvard.operatingPoint.genuine > 0; }  // two usable impressions of one finger
};

EvaluationResult Evaluate(const SampleSet& set, const EvalOptions& options);

// Pieces of the run, on their own for tests and the benchmark. Each takes the
// result of the steps before it.
EvaluationResult LoadImages(const SampleSet& set, const EvalOptions& options, const std::function<void()>& oneDone);
void ReadFeatures(EvaluationResult& result, int threads, const std::function<void()>& oneDone);
void CompareFvcPairs(EvaluationResult& result, int threads);
void IdentifyAsThePagesDo(EvaluationResult& result, int threads);
void MeasureLibfprint(EvaluationResult& result, LibfprintMatcher& matcher, const LibfprintProtocol& protocol,
                      const std::function<void()>& oneDone);
// Work units of a run for the progress count.
int ProgressTotal(const SampleSet& set, const EvalOptions& options, int enrollStages);

}  // namespace halvard::eval
