// One evaluation run over a set of images: features once per image, then
// Halvard's matcher and libfprint's (bozorth3, through worker processes) on
// the same pairs of images; both the pages' way (enroll from three
// impressions, identify the rest); and libfprint's own enrollment (one
// impression per stage) beside.
//
// A caller on a worker thread (the window's Evaluate) gets progress as it
// goes and stops the run through its stop token: the run then returns within
// a fraction of a second, marked cancelled.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "eval/error_rates.h"
#include "eval/image_pairs.h"
#include "eval/sample_set.h"
#include "feature_set.h"
#include "image_size.h"

namespace halvard::eval {

// An image as read from its file, already at 500 dpi; problem says why not.
struct LoadedImage {
    std::vector<uint8_t> pixels;  // row-major, first row at the top, ridges dark
    fingerprint::ImageSize size;
    std::string problem;
};
using ImageLoader = std::function<LoadedImage(const std::filesystem::path&)>;

// libfprint's own enrollment (see libfprint_protocol.cpp).
struct LibfprintProtocol {
    int fingers = -1;          // the first this many fingers; -1 all
    int impostorFingers = 5;   // other enrolled fingers each probe is compared with; -1 all
    bool allProbes = false;    // every impression not enrolled, not only the first
};

inline int DefaultThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

struct EvalOptions {
    ImageLoader load;
    bool libfprint = true;      // measure libfprint's matcher beside
    // Impostor pairs: every two impressions of different fingers, or only
    // the first impressions (FVC's count, far fewer for libfprint to compare).
    bool allImpostors = true;
    LibfprintProtocol libfprintProtocol;
    int threads = DefaultThreads();           // for features and Halvard's comparisons
    // Processes libfprint's matcher runs in: one per core, at most 8 (each
    // opens libfprint's device anew, which more would not pay back on a set).
    int libfprintWorkers = std::min(DefaultThreads(), 8);
    // The worker program; empty: found beside the running program.
    std::filesystem::path libfprintWorker;
    std::stop_token stop;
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
// and libfprint's enrollment, reference is a finger index (its template).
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
    void Add(bool genuinePair, bool accepted);
};

// One matcher on the run's pairs (EvaluationResult::pairs).
struct PairFigures {
    bool measured = false;
    std::vector<Comparison> comparisons;  // one per pair, in the same order
    std::optional<ErrorRates> rates;      // over every pair
    std::optional<ErrorRates> fvcRates;   // over FVC's pairs only
    OperatingPoint operatingPoint;        // at its own threshold, every pair
    // Images it made no template of; their pairs count with score 0 (the
    // genuine ones refused, the impostor ones rejected), so both matchers
    // are judged on the same pairs.
    int failuresToEnrol = 0;
    int genuineWithFailure = 0, impostorWithFailure = 0;
};

// Enroll each finger from its first three impressions, identify each other
// impression among all enrolled fingers, as the pages do.
struct PageFigures {
    bool measured = false;
    int fingers = 0;           // fingers with at least four impressions
    int enrolled = 0;          // of them, enrolled from their first three
    std::vector<std::string> refusals;  // finger name and why
    int attempts = 0;          // remaining impressions identified
    int rank1 = 0;             // best-scoring enrolled finger was the right one
    int pageFound = 0;         // Identify's answer (first accepted in file order) was right
    int pageWrong = 0;         // it named another finger
    int pageFailed = 0;        // it answered "Failed" or could not begin
    std::vector<Comparison> comparisons;  // probe image against enrolled finger
};

struct HalvardFigures {
    PairFigures pairs;
    PageFigures page;
    double microsPerComparison = 0;
};

// libfprint's own enrollment: each finger enrolled from its first impressions,
// one per enrollment stage, the next identified (libfprint_protocol.cpp).
struct OwnEnrollmentFigures {
    LibfprintProtocol protocol;
    int fingers = 0;           // fingers offered to it
    int enrolled = 0;
    std::vector<std::string> refusals;
    OperatingPoint operatingPoint;  // at its own threshold
    int unread = 0;            // probes it could not read (counted as rejected genuine attempts)
    std::optional<ErrorRates> rates;  // from bozorth3's scores (exact up to its threshold)
    std::vector<Comparison> comparisons;
};

struct LibfprintFigures {
    bool ran = false;
    std::string failure;       // why it did not run, or stopped early
    int workers = 0;           // processes it ran in
    int renewals = 0;          // workers replaced by fresh ones when libfprint found their device too hot
    int stages = 0;            // images per enrollment
    bool scoresKnown = false;  // bozorth3's scores were read from libfprint's log
    PairFigures pairs;         // a print of one impression against another
    PageFigures page;          // a print holding the first three impressions (needs all impostor pairs)
    OwnEnrollmentFigures own;
    double seconds = 0;
};

struct EvaluationResult {
    std::vector<std::string> fingerNames;
    std::vector<ImageRecord> images;
    std::vector<std::string> problems;   // each names its file
    fingerprint::ImageSize size;         // the set's image size (at 500 dpi)
    fingerprint::ImageSize frame;        // the frame features are placed in: fits the set's images whole
    int usableImages = 0;
    bool allImpostors = false;
    std::vector<ImagePair> pairs;        // what both matchers compare
    HalvardFigures halvard;
    LibfprintFigures libfprint;
    double seconds = 0;
    bool cancelled = false;              // stopped before the end: the figures are incomplete
    bool Evaluated() const { return !cancelled && halvard.pairs.operatingPoint.genuine > 0; }  // two impressions of one finger
};

EvaluationResult Evaluate(const SampleSet& set, const EvalOptions& options);

// The frame for images of this size: the one the libfprint module reads a
// capture's features in, grown where the images are larger, so that no
// image is cut.
fingerprint::ImageSize EvaluationFrame(fingerprint::ImageSize imageSize);

// Pieces of the run, on their own for tests and the benchmark. Each takes the
// result of the steps before it.
using OneDone = std::function<void(int units)>;
// Halvard's comparisons count in progress units of this many pairs.
inline constexpr size_t kPairsPerProgressUnit = 1024;
EvaluationResult LoadImages(const SampleSet& set, const EvalOptions& options, const OneDone& done);
void PairImages(EvaluationResult& result, bool allImpostors);
void ReadFeatures(EvaluationResult& result, int threads, std::stop_token stop, const OneDone& done);
void CompareHalvardPairs(EvaluationResult& result, int threads, std::stop_token stop, const OneDone& done);
void IdentifyAsThePagesDo(EvaluationResult& result, int threads, std::stop_token stop);

// Fills a matcher's operating point and, from real scores, its error rates,
// from its comparisons (one per pair, in the pairs' order).
void SummarisePairs(PairFigures& figures, const std::vector<ImagePair>& pairs, bool withRates);

}  // namespace halvard::eval
