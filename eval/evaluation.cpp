#include "eval/evaluation.h"

#include <time.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "eval/image_features.h"
#include "eval/libfprint_matcher.h"
#include "eval/parallel.h"
#include "enrollment.h"
#include "fprint_sensor.h"
#include "matcher.h"

namespace halvard::eval {
namespace {

using Clock = std::chrono::steady_clock;
using fingerprint::FeatureSet;

// The calling thread's CPU time: what a comparison costs, whatever else the
// machine is doing.
int64_t ThreadCpuNanos() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string SizeText(fingerprint::ImageSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

// The features as a module hands them out and the pages pass them back: through
// the 500-byte feature buffer (positions in whole pixels, 256 directions).
FeatureSet ThroughFeatureBuffer(const FeatureSet& set) {
    std::array<uint8_t, fingerprint::kFeatureBufferBytes> buffer{};
    int32_t length = 0;
    fingerprint::WriteFeatureBuffer(set, buffer.data(), &length);
    return fingerprint::ReadFeatureBuffer(buffer.data(), buffer.size()).value_or(FeatureSet{});
}

// The set's size is the one most of its readable images have.
void LeaveOutOtherSizes(EvaluationResult& result) {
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
        image.usable = image.loaded = false;
        image.pixels = {};
        result.problems.push_back(image.path.string() + ": " + SizeText(image.size) + " pixels, but the set's images are " +
                                  SizeText(result.size) + "; left out");
    }
}

// Usable images of each finger, in impression order.
std::vector<std::vector<int>> UsableByFinger(const EvaluationResult& result, bool enrollableOnly = false) {
    std::vector<std::vector<int>> out(result.fingerNames.size());
    for (size_t i = 0; i < result.images.size(); ++i) {
        const ImageRecord& image = result.images[i];
        if (image.usable && (!enrollableOnly || image.enrollable)) out[static_cast<size_t>(image.finger)].push_back(static_cast<int>(i));
    }
    return out;
}

}  // namespace

EvaluationResult LoadImages(const SampleSet& set, const EvalOptions& options, const std::function<void()>& oneDone) {
    EvaluationResult result;
    result.problems = set.problems;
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
        if (loaded.problem.empty() && (!loaded.size.Valid() || loaded.pixels.size() < loaded.size.Pixels()))
            loaded.problem = "no image in the file";
        if (loaded.problem.empty()) {
            image.pixels = std::move(loaded.pixels);
            image.size = loaded.size;
            image.usable = image.loaded = true;
        } else {
            problems[i] = image.path.string() + ": " + loaded.problem + "; left out";
        }
        if (oneDone) oneDone();
    });
    for (std::string& problem : problems)
        if (!problem.empty()) result.problems.push_back(std::move(problem));
    LeaveOutOtherSizes(result);
    return result;
}

void ReadFeatures(EvaluationResult& result, int threads, const std::function<void()>& oneDone) {
    std::vector<std::string> problems(result.images.size());
    ParallelFor(result.images.size(), threads, [&](size_t i) {
        ImageRecord& image = result.images[i];
        if (image.usable) {
            const fprint::GreyImage grey{image.pixels, image.size};
            std::string error;
            if (const auto minutiae = DetectMinutiae(grey, &error)) {
                image.detected = static_cast<int>(minutiae->size());
                image.features = ThroughFeatureBuffer(ModuleFeatures(grey, *minutiae));
                image.enrollable = static_cast<int>(image.features.minutiae.size()) >= fingerprint::kMinEnrollMinutiae;
            } else {
                image.usable = false;
                problems[i] = image.path.string() + ": " + error + "; left out";
            }
        }
        if (oneDone) oneDone();
    });
    result.usableImages = 0;
    for (size_t i = 0; i < result.images.size(); ++i) {
        if (!problems[i].empty()) result.problems.push_back(std::move(problems[i]));
        result.usableImages += result.images[i].usable;
    }
}

void CompareFvcPairs(EvaluationResult& result, int threads) {
    HalvardFigures& out = result.halvard;
    out = {};
    const auto byFinger = UsableByFinger(result);
    // Every impression of a finger against each later one, then the first
    // impression of each finger against the first of every later finger.
    std::vector<Comparison> pairs;
    for (const auto& impressions : byFinger)
        for (size_t a = 0; a < impressions.size(); ++a)
            for (size_t b = a + 1; b < impressions.size(); ++b) pairs.push_back({impressions[b], impressions[a], true, 0, false});
    for (size_t f = 0; f < byFinger.size(); ++f)
        for (size_t g = f + 1; g < byFinger.size(); ++g)
            if (!byFinger[f].empty() && !byFinger[g].empty()) pairs.push_back({byFinger[g].front(), byFinger[f].front(), false, 0, false});
    for (const ImageRecord& image : result.images) out.failuresToEnrol += image.usable && !image.enrollable;

    std::vector<char> compared(pairs.size(), 0);
    std::atomic<int64_t> nanos{0};
    std::atomic<int> comparisons{0};
    const size_t chunk = 256;
    ParallelFor((pairs.size() + chunk - 1) / chunk, threads, [&](size_t c) {
        const int64_t start = ThreadCpuNanos();
        int done = 0;
        for (size_t i = c * chunk; i < std::min(pairs.size(), (c + 1) * chunk); ++i) {
            Comparison& pair = pairs[i];
            const ImageRecord& probe = result.images[static_cast<size_t>(pair.probe)];
            const ImageRecord& reference = result.images[static_cast<size_t>(pair.reference)];
            if (!probe.enrollable || !reference.enrollable) continue;  // no template: nothing to compare
            const auto match = fingerprint::MatchFeatures(probe.features, reference.features, fprint::kFrame);
            pair.score = match.score;
            pair.accepted = match.matched;
            compared[i] = 1;
            ++done;
        }
        nanos += ThreadCpuNanos() - start;
        comparisons += done;
    });
    std::vector<double> genuine, impostor;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Comparison& pair = pairs[i];
        if (!compared[i] && !pair.genuine) {
            ++out.impostorLeftOut;
            continue;
        }
        // A genuine pair without a template counts as refused, with score 0.
        if (!compared[i]) ++out.genuineWithFailure;
        (pair.genuine ? genuine : impostor).push_back(pair.score);
        OperatingPoint& op = out.operatingPoint;
        if (pair.genuine) {
            ++op.genuine;
            op.genuineRejected += !pair.accepted;
        } else {
            ++op.impostor;
            op.impostorAccepted += pair.accepted;
        }
        out.pairs.push_back(pair);
    }
    out.rates = ComputeErrorRates(genuine, impostor);
    if (comparisons > 0) out.microsPerComparison = static_cast<double>(nanos.load()) / 1000.0 / comparisons.load();
}

void IdentifyAsThePagesDo(EvaluationResult& result, int threads) {
    PageFigures& out = result.page;
    out = {};
    const auto byFinger = UsableByFinger(result);
    struct Enrolled {
        int finger;
        FeatureSet templ;
    };
    std::vector<Enrolled> enrolled;
    std::vector<std::pair<int, int>> probes;  // image, finger
    for (size_t f = 0; f < byFinger.size(); ++f) {
        const auto& impressions = byFinger[f];
        if (impressions.size() < 4) continue;
        ++out.fingers;
        // Enroll: the first three captures, each in its 512-byte slot.
        std::array<std::array<uint8_t, fingerprint::kEnrollSlotBytes>, 3> slots{};
        std::array<std::span<const uint8_t>, 3> spans;
        for (size_t s = 0; s < 3; ++s) {
            int32_t length = 0;
            fingerprint::WriteFeatureBuffer(result.images[static_cast<size_t>(impressions[s])].features, slots[s].data(), &length);
            spans[s] = slots[s];
        }
        const auto outcome = fingerprint::CreateEnrollmentTemplate(spans, fingerprint::EnrollType::ThreeCaptures, fprint::kFrame);
        if (outcome.templ) {
            enrolled.push_back({static_cast<int>(f), ThroughFeatureBuffer(*outcome.templ)});
            ++out.enrolled;
        } else {
            static constexpr const char* kWhy[] = {"", "no two captures agree", "the first capture does not fit the others",
                                                   "the second capture does not fit the others", "the third capture does not fit the others"};
            out.refusals.push_back(result.fingerNames[f] + ": " + kWhy[static_cast<int>(outcome.refusal)]);
        }
        for (size_t p = 3; p < impressions.size(); ++p) probes.push_back({impressions[p], static_cast<int>(f)});
    }
    // Each probe against every enrolled finger, in enrollment order (the
    // template file's order), probes shared out among the threads.
    struct Answer {
        std::vector<Comparison> comparisons;
        int best = -1;        // the best-scoring finger
        int pageAnswer = -1;  // the first finger accepted, as the page stops there
        bool begun = false;   // Identify could begin on the capture
    };
    std::vector<Answer> answers(probes.size());
    ParallelFor(probes.size(), threads, [&](size_t i) {
        const auto [image, finger] = probes[i];
        const FeatureSet& probe = result.images[static_cast<size_t>(image)].features;
        Answer& answer = answers[i];
        // Identify cannot begin on a capture with fewer minutiae than a match needs.
        answer.begun = static_cast<int>(probe.minutiae.size()) >= fingerprint::kMinPairedMinutiae;
        if (!answer.begun) return;
        int bestScore = 0;
        for (const Enrolled& e : enrolled) {
            const auto match = fingerprint::MatchFeatures(probe, e.templ, fprint::kFrame);
            answer.comparisons.push_back({image, e.finger, e.finger == finger, static_cast<double>(match.score), match.matched});
            if (match.score > bestScore) {
                bestScore = match.score;
                answer.best = e.finger;
            }
            if (match.matched && answer.pageAnswer < 0) answer.pageAnswer = e.finger;
        }
    });
    for (size_t i = 0; i < probes.size(); ++i) {
        const int finger = probes[i].second;
        Answer& answer = answers[i];
        ++out.attempts;
        out.rank1 += answer.best == finger;
        if (!answer.begun || answer.pageAnswer < 0)
            ++out.pageFailed;
        else if (answer.pageAnswer == finger)
            ++out.pageFound;
        else
            ++out.pageWrong;
        out.comparisons.insert(out.comparisons.end(), answer.comparisons.begin(), answer.comparisons.end());
    }
}

int ProgressTotal(const SampleSet& set, const EvalOptions& options, int enrollStages) {
    // Each image read and its features; libfprint's enrollments and probes; the comparisons.
    int images = 0, libfprint = 0, fingers = 0;
    const LibfprintProtocol& protocol = options.libfprintProtocol;
    for (const FingerSamples& finger : set.fingers) {
        const int n = static_cast<int>(finger.impressions.size());
        images += n;
        if (options.libfprint && (protocol.fingers < 0 || fingers < protocol.fingers) && n >= 2)
            libfprint += 1 + (protocol.allProbes ? n - std::min(enrollStages, n - 1) : 1);
        ++fingers;
    }
    return 2 * images + libfprint + 1;
}

EvaluationResult Evaluate(const SampleSet& set, const EvalOptions& options) {
    const auto start = Clock::now();
    // libfprint's device is set up before any other thread runs (it names
    // its socket in the environment).
    std::optional<LibfprintMatcher> matcher;
    if (options.libfprint) matcher.emplace();
    std::mutex progressMutex;
    int done = 0;
    const int total = ProgressTotal(set, options, matcher && matcher->Ready() ? matcher->EnrollStages() : 0);
    const std::function<void()> oneDone = [&] {
        if (!options.progress) return;
        std::lock_guard lock(progressMutex);
        done = std::min(done + 1, total);
        options.progress(done, total);
    };
    EvaluationResult result = LoadImages(set, options, oneDone);
    // libfprint works through its one device on a thread of its own while
    // the features are read on the others.
    std::jthread libfprint;
    if (matcher) libfprint = std::jthread([&] { MeasureLibfprint(result, *matcher, options.libfprintProtocol, oneDone); });
    ReadFeatures(result, options.threads, oneDone);
    CompareFvcPairs(result, options.threads);
    IdentifyAsThePagesDo(result, options.threads);
    oneDone();
    if (libfprint.joinable()) libfprint.join();
    if (options.progress) options.progress(total, total);
    for (ImageRecord& image : result.images) image.pixels = {};
    result.seconds = SecondsSince(start);
    return result;
}

}  // namespace halvard::eval
