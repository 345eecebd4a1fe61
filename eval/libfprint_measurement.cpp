/*
 * Measures libfprint's matcher on a run's loaded images in worker processes, reporting progress in
 * units. MeasureLibfprint checks the image size, starts a WorkerPool, then reads prints, scores
 * pairs and identifies enrolled fingers in that order, skipping later steps once the pool reports
 * a failure. Three ProgressShare objects split the total LibfprintUnits gives (loads, probes,
 * own-enrollment probes). The finish lambda makes up any units left unticked, so reported progress
 * reaches that total even on an early return.
 */
#include "eval/libfprint_measurement.h"

#include <algorithm>
#include <chrono>

namespace halvard::eval {
namespace {

// libfprint's virtual image device refuses images over 5000 pixels a side.
constexpr int kLargestImage = 5000;
// Units for libfprint's own enrollment's probes, per finger, when every
// further impression is a probe (its stage count is not known in advance).
constexpr int kAssumedStages = 5;

// One unit per finger with at least two loaded images. With allProbes it counts every impression
// after an assumed enrollment that leaves at least one probe: n=8 gives 8-5=3 and n=3 gives 3-2=1.
// A negative protocol.fingers means all fingers.
int OwnProbes(const std::vector<std::vector<int>>& byFinger, const LibfprintProtocol& protocol) {
    int units = 0;
    const size_t fingers = protocol.fingers < 0 ? byFinger.size() : std::min(byFinger.size(), static_cast<size_t>(protocol.fingers));
    for (size_t f = 0; f < fingers; ++f) {
        const int n = static_cast<int>(byFinger[f].size());
        if (n >= 2) units += protocol.allProbes ? n - std::min(kAssumedStages, n - 1) : 1;
    }
    return units;
}

// Counts distinct images used as a probe, not pairs, since each probe is identified once against
// its whole gallery.
int Probes(const EvaluationResult& result) {
    std::vector<char> probe(result.images.size(), 0);
    for (const ImagePair& pair : result.pairs) probe[static_cast<size_t>(pair.probe)] = 1;
    return static_cast<int>(std::count(probe.begin(), probe.end(), 1));
}

int Loaded(const EvaluationResult& result) {
    return static_cast<int>(std::count_if(result.images.begin(), result.images.end(), [](const ImageRecord& i) { return i.loaded; }));
}

}  // namespace

void ProgressShare::Tick(int n) {
    // Never more than the share: the rest of the run keeps its own units.
    const int before = used_.fetch_add(n);
    // With units 10, Tick(3) after 9 used grants 1, and any later Tick grants 0, because used_
    // keeps growing past units_.
    const int granted = std::clamp(units_ - before, 0, n);
    if (granted > 0 && done_) done_(granted);
}

void ProgressShare::Finish() {
    // Setting used_ to units_ makes later Ticks grant nothing and hands out only the remainder.
    const int before = used_.exchange(units_);
    if (before < units_ && done_) done_(units_ - before);
}

std::vector<std::vector<int>> LoadedByFinger(const EvaluationResult& result) {
    std::vector<std::vector<int>> out(result.fingerNames.size());
    for (size_t i = 0; i < result.images.size(); ++i)
        if (result.images[i].loaded) out[static_cast<size_t>(result.images[i].finger)].push_back(static_cast<int>(i));
    return out;
}

int LibfprintUnits(const EvaluationResult& result, const LibfprintProtocol& protocol) {
    return Loaded(result) + Probes(result) + OwnProbes(LoadedByFinger(result), protocol);
}

void MeasureLibfprint(EvaluationResult& result, const LibfprintSetup& setup, std::stop_token stop, const OneDone& done) {
    const auto start = std::chrono::steady_clock::now();
    LibfprintFigures& out = result.libfprint;
    out = {};
    ProgressShare readShare(done, Loaded(result)), pairShare(done, Probes(result)),
        ownShare(done, OwnProbes(LoadedByFinger(result), setup.protocol));
    const auto finish = [&] {
        readShare.Finish();
        pairShare.Finish();
        ownShare.Finish();
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (result.size.width > kLargestImage || result.size.height > kLargestImage) {
        out.failure = "the images are larger than libfprint's virtual image device takes (" + std::to_string(kLargestImage) +
                      " pixels a side)";
        return finish();
    }
    WorkerPool pool(setup.program, setup.workers, stop);
    if (!pool.Start()) {
        out.failure = pool.Failure();
        return finish();
    }
    out.ran = true;
    out.workers = pool.Size();
    out.stages = pool.EnrollStages();
    const LibfprintPrints prints = ReadPrints(result, pool, setup.protocol, readShare);
    // After a pool failure the remaining steps are skipped; finish still makes up their units.
    if (pool.Failure().empty()) ScorePairs(result, prints, pool, pairShare);
    if (pool.Failure().empty()) IdentifyEnrolledFingers(result, prints, pool, setup.protocol, ownShare);
    out.renewals = pool.Renewals();
    if (const std::string failure = pool.Failure(); !failure.empty()) {
        // What was measured is incomplete: no figures rather than wrong ones.
        out.failure = "stopped early: " + failure;
        out.pairs = {};
        out.own = {};
    } else {
        // Only a complete run's pair scores feed the derived identification.
        IdentifyFromPairs(result, prints);
    }
    finish();
}

}  // namespace halvard::eval
