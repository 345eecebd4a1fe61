// Halvard's matcher on the run's pairs, and the pages' way: enroll from three
// impressions, identify the rest.
#include <time.h>

#include <array>
#include <atomic>

#include "eval/evaluation.h"
#include "eval/image_features.h"
#include "eval/parallel.h"
#include "enrollment.h"
#include "matcher.h"

namespace halvard::eval {
namespace {

using fingerprint::FeatureSet;

// The calling thread's CPU time: what a comparison costs, whatever else the
// machine is doing.
int64_t ThreadCpuNanos() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

constexpr size_t kChunk = kPairsPerProgressUnit;  // pairs per task

// Usable images of each finger, in impression order.
std::vector<std::vector<int>> UsableByFinger(const EvaluationResult& result) {
    std::vector<std::vector<int>> out(result.fingerNames.size());
    for (size_t i = 0; i < result.images.size(); ++i)
        if (result.images[i].usable) out[static_cast<size_t>(result.images[i].finger)].push_back(static_cast<int>(i));
    return out;
}

}  // namespace

void CompareHalvardPairs(EvaluationResult& result, int threads, std::stop_token stop, const OneDone& done) {
    PairFigures& out = result.halvard.pairs;
    out = {};
    const auto& pairs = result.pairs;
    for (const ImagePair& pair : pairs) out.comparisons.push_back({pair.probe, pair.reference, pair.genuine, 0, false});
    const auto hasTemplate = [&](int image) {
        const ImageRecord& record = result.images[static_cast<size_t>(image)];
        return record.usable && record.enrollable;
    };
    std::vector<char> compared(pairs.size(), 0);
    std::atomic<int64_t> nanos{0};
    std::atomic<int> comparisons{0};
    ParallelFor((pairs.size() + kChunk - 1) / kChunk, threads, [&](size_t chunk) {
        const int64_t start = ThreadCpuNanos();
        int count = 0;
        for (size_t i = chunk * kChunk; i < std::min(pairs.size(), (chunk + 1) * kChunk); ++i) {
            // A chunk of comparisons takes a good part of a second: a stop is
            // answered between two of them.
            if (stop.stop_requested()) break;
            const ImagePair& pair = pairs[i];
            if (!hasTemplate(pair.probe) || !hasTemplate(pair.reference)) continue;  // counted with score 0
            const auto match = fingerprint::MatchFeatures(result.images[static_cast<size_t>(pair.probe)].features,
                                                          result.images[static_cast<size_t>(pair.reference)].features);
            out.comparisons[i].score = match.exactScore;
            out.comparisons[i].accepted = match.matched;
            compared[i] = 1;
            ++count;
        }
        nanos += ThreadCpuNanos() - start;
        comparisons += count;
        if (done) done(1);
    }, stop);
    for (size_t i = 0; i < pairs.size(); ++i)
        if (!compared[i]) ++(pairs[i].genuine ? out.genuineWithFailure : out.impostorWithFailure);
    for (const ImageRecord& image : result.images) out.failuresToEnrol += image.loaded && !(image.usable && image.enrollable);
    SummarisePairs(out, pairs, true);
    out.measured = true;
    if (comparisons > 0) result.halvard.microsPerComparison = static_cast<double>(nanos.load()) / 1000.0 / comparisons.load();
}

void IdentifyAsThePagesDo(EvaluationResult& result, int threads, std::stop_token stop) {
    PageFigures& out = result.halvard.page;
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
        const auto outcome = fingerprint::CreateEnrollmentTemplate(spans, fingerprint::EnrollType::ThreeCaptures);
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
        double bestScore = 0;
        const fingerprint::PreparedFeatures prepared(probe, true);  // prepared once, as Identify does
        for (const Enrolled& e : enrolled) {
            const auto match = fingerprint::MatchPrepared(prepared, fingerprint::PreparedFeatures(e.templ, false));
            answer.comparisons.push_back({image, e.finger, e.finger == finger, match.exactScore, match.matched});
            if (match.exactScore > bestScore) {
                bestScore = match.exactScore;
                answer.best = e.finger;
            }
            if (match.matched && answer.pageAnswer < 0) answer.pageAnswer = e.finger;
        }
    }, stop);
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
    out.measured = true;
}

}  // namespace halvard::eval
