/*
 * Runs one evaluation. Images are loaded in parallel, the set's size is fixed to the one most
 * images have, and pairs are formed from the loaded images. Features are then read per image while
 * libfprint is measured on a thread of its own, and Halvard's pairs and page identification
 * follow. Each step takes the EvaluationResult the previous one filled, and problems are gathered
 * per image index so they keep file order. RunProgress adds up units from every thread against a
 * total worked out before any image is read. Each image's pixels are dropped at the end.
 */
#include "eval/evaluation.h"

#include <chrono>
#include <map>
#include <mutex>

#include "eval/image_features.h"
#include "eval/libfprint_measurement.h"
#include "eval/libfprint_worker.h"
#include "eval/parallel.h"
#include "enrollment.h"
#include "fprint_sensor.h"

namespace halvard::eval {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string SizeText(fingerprint::ImageSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

// The set's size is the one most of its readable images have.
void LeaveOutOtherSizes(EvaluationResult& result) {
    // A std::map orders sizes by width and then height, and the strict > keeps the first maximum,
    // so a tie goes to the smaller size. With three images of 256 x 360 and three of 300 x 300,
    // 256 x 360 wins. Without usable images, result.size keeps its default.
    std::map<std::pair<int, int>, int> counts;
    for (const ImageRecord& image : result.images)
        if (image.usable) ++counts[{image.size.width, image.size.height}];
    int best = 0;
    for (const auto& [size, count] : counts)
        if (count > best) {
            best = count;
            result.size = {size.first, size.second};
        }
    for (ImageRecord& image : result.images) {
        if (!image.usable || image.size == result.size) continue;
        // loaded is cleared as well, so PairImages forms no pairs with this image, and its pixels
        // are freed at once.
        image.usable = image.loaded = false;
        image.pixels = {};
        result.problems.push_back(image.path.string() + ": " + SizeText(image.size) + " pixels, but the set's images are " +
                                  SizeText(result.size) + "; left out");
    }
}

// Marks every impression as loaded, because these places only estimate the run's work before
// anything is read.
std::vector<ImagePlace> Places(const SampleSet& set) {
    std::vector<ImagePlace> out;
    for (size_t f = 0; f < set.fingers.size(); ++f)
        for (const Sample& sample : set.fingers[f].impressions) out.push_back({static_cast<int>(f), sample.impression, true});
    return out;
}

// Rounds up: 2049 pairs with 1024 per unit make 3 units.
int PairUnits(size_t pairs) { return static_cast<int>((pairs + kPairsPerProgressUnit - 1) / kPairsPerProgressUnit); }

// The progress of a whole run: units from every thread, one report at a time.
class RunProgress {
public:
    // report is held by reference and must outlive this object, as options.progress does in
    // Evaluate.
    RunProgress(const std::function<void(int, int)>& report, int total) : report_(report), total_(total) {}
    void Add(int units) {
        if (!report_) return;
        std::lock_guard lock(mutex_);
        // Clamped so that estimated units that overshoot never report more than total.
        done_ = std::min(done_ + units, total_);
        report_(done_, total_);
    }
    // Moves to total, because the real run can use fewer units than estimated when images fail to
    // load.
    void Finish() {
        if (!report_) return;
        std::lock_guard lock(mutex_);
        done_ = total_;
        report_(total_, total_);
    }

private:
    const std::function<void(int, int)>& report_;
    std::mutex mutex_;
    int done_ = 0;
    int total_;
};

}  // namespace

// The bool adds 0 or 1 to the counters.
void OperatingPoint::Add(bool genuinePair, bool accepted) {
    if (genuinePair) {
        ++genuine;
        genuineRejected += !accepted;
    } else {
        ++impostor;
        impostorAccepted += accepted;
    }
}

fingerprint::ImageSize EvaluationFrame(fingerprint::ImageSize imageSize) {
    return fprint::FeatureFrame(imageSize);
}

// Resets the operating point and both rates, so a second call replaces the earlier figures.
// Without withRates the rates stay empty, and only the operating point is filled.
void SummarisePairs(PairFigures& figures, const std::vector<ImagePair>& pairs, bool withRates) {
    figures.operatingPoint = {};
    std::vector<double> genuine, impostor, fvcGenuine, fvcImpostor;
    // Stops at the shorter vector, since comparisons[i] belongs to pairs[i].
    for (size_t i = 0; i < pairs.size() && i < figures.comparisons.size(); ++i) {
        const Comparison& c = figures.comparisons[i];
        figures.operatingPoint.Add(c.genuine, c.accepted);
        (c.genuine ? genuine : impostor).push_back(c.score);
        if (pairs[i].fvc) (c.genuine ? fvcGenuine : fvcImpostor).push_back(c.score);
    }
    figures.rates = figures.fvcRates = std::nullopt;
    if (!withRates) return;
    figures.rates = ComputeErrorRates(genuine, impostor);
    figures.fvcRates = ComputeErrorRates(fvcGenuine, fvcImpostor);
}

EvaluationResult LoadImages(const SampleSet& set, const EvalOptions& options, const OneDone& done) {
    EvaluationResult result;
    result.problems = set.problems;
    // Every record is created in the set's order before the parallel step, so index i stays the
    // same image, and each thread writes only its own record and problem slot.
    for (size_t f = 0; f < set.fingers.size(); ++f) {
        result.fingerNames.push_back(set.fingers[f].name);
        for (const Sample& sample : set.fingers[f].impressions) {
            ImageRecord image;
            image.path = sample.path;
            image.finger = static_cast<int>(f);
            image.impression = sample.impression;
            result.images.push_back(std::move(image));
        }
    }
    std::vector<std::string> problems(result.images.size());
    ParallelFor(result.images.size(), options.threads, [&](size_t i) {
        ImageRecord& image = result.images[i];
        LoadedImage loaded = options.load(image.path);
        // A loader that reports no problem but returns an invalid size or too few pixels still
        // gets the image left out.
        if (loaded.problem.empty() && (!loaded.size.Valid() || loaded.pixels.size() < loaded.size.Pixels()))
            loaded.problem = "no image in the file";
        if (loaded.problem.empty()) {
            image.pixels = std::move(loaded.pixels);
            image.size = loaded.size;
            image.usable = image.loaded = true;
        } else {
            problems[i] = image.path.string() + ": " + loaded.problem + "; left out";
        }
        if (done) done(1);
    }, options.stop);
    for (std::string& problem : problems)
        if (!problem.empty()) result.problems.push_back(std::move(problem));
    // The frame is set from the chosen size only after the odd sizes are left out.
    LeaveOutOtherSizes(result);
    result.frame = EvaluationFrame(result.size);
    return result;
}

void PairImages(EvaluationResult& result, bool allImpostors) {
    std::vector<ImagePlace> places;
    // Pairs use loaded, not usable, so an image whose features fail later keeps its pairs and
    // counts as a failure.
    for (const ImageRecord& image : result.images) places.push_back({image.finger, image.impression, image.loaded});
    result.allImpostors = allImpostors;
    result.pairs = MakeImagePairs(places, allImpostors);
}

void ReadFeatures(EvaluationResult& result, int threads, std::stop_token stop, const OneDone& done) {
    std::vector<std::string> problems(result.images.size());
    const fingerprint::ImageSize frame = result.frame;
    // Every image reports one unit, usable or not, which matches the two units per image in
    // Evaluate's total.
    ParallelFor(result.images.size(), threads, [&](size_t i) {
        ImageRecord& image = result.images[i];
        if (image.usable) {
            const fprint::GreyImage grey{image.pixels, image.size};
            std::string error;
            if (const auto minutiae = DetectMinutiae(grey, &error)) {
                image.detected = static_cast<int>(minutiae->positions.size());
                image.features = ThroughFeatureBuffer(ModuleFeatures(grey, *minutiae, frame));
                // enrollable counts the kept minutiae, not the detected ones.
                image.enrollable = static_cast<int>(image.features.minutiae.size()) >= fingerprint::kMinEnrollMinutiae;
            } else {
                // usable is cleared but loaded stays set, so the image's pairs remain and are
                // scored as failures.
                image.usable = false;
                problems[i] = image.path.string() + ": " + error + "; its pairs count as failures of Halvard's matcher";
            }
        }
        if (done) done(1);
    }, stop);
    result.usableImages = 0;
    for (size_t i = 0; i < result.images.size(); ++i) {
        if (!problems[i].empty()) result.problems.push_back(std::move(problems[i]));
        // Recounted after every image is done, because detection can clear usable.
        result.usableImages += result.images[i].usable;
    }
}

EvaluationResult Evaluate(const SampleSet& set, const EvalOptions& options) {
    const auto start = Clock::now();
    // The run's units, reckoned as if every image loads: reading and features
    // per image, Halvard's comparisons, libfprint's measurement.
    const auto places = Places(set);
    EvaluationResult expected;
    for (const ImagePlace& place : places) {
        expected.images.push_back({});
        expected.images.back().finger = place.finger;
        expected.images.back().loaded = true;
    }
    expected.fingerNames.resize(set.fingers.size());
    PairImages(expected, options.allImpostors);
    // Two units per image (loading and features), Halvard's pair units, one unit for the final
    // done(1), and libfprint's units when it is measured.
    const int total = 2 * static_cast<int>(places.size()) + PairUnits(expected.pairs.size()) + 1 +
                      (options.libfprint ? LibfprintUnits(expected, options.libfprintProtocol) : 0);
    RunProgress progress(options.progress, total);
    const OneDone done = [&](int units) { progress.Add(units); };

    EvaluationResult result = LoadImages(set, options, done);
    PairImages(result, options.allImpostors);
    // A stop during loading skips everything after it, and the result is then marked cancelled.
    if (!options.stop.stop_requested()) {
        // libfprint works in its worker processes, driven from a thread of
        // its own, while the features are read on the others.
        const LibfprintSetup setup{options.libfprintWorker.empty() ? FindLibfprintWorker() : options.libfprintWorker,
                                   std::max(options.libfprintWorkers, 1), options.libfprintProtocol};
        std::jthread libfprint;
        // The jthread is joined when it goes out of scope at the end of this block, after
        // Halvard's steps, so libfprint's figures are complete before cancelled is read and before
        // the pixels it reads are cleared.
        if (options.libfprint) libfprint = std::jthread([&] { MeasureLibfprint(result, setup, options.stop, done); });
        ReadFeatures(result, options.threads, options.stop, done);
        CompareHalvardPairs(result, options.threads, options.stop, done);
        IdentifyAsThePagesDo(result, options.threads, options.stop);
        done(1);
    }
    result.cancelled = options.stop.stop_requested();
    // Only a full run moves progress to its total, and a cancelled one stays where it stopped.
    if (!result.cancelled) progress.Finish();
    for (ImageRecord& image : result.images) image.pixels = {};
    result.seconds = SecondsSince(start);
    return result;
}

}  // namespace halvard::eval
