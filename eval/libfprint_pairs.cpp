// bozorth3's score for every pair of the run (libfprint_measurement.h).
#include <algorithm>
#include <atomic>

#include "eval/libfprint_measurement.h"

namespace halvard::eval {

void ScorePairs(EvaluationResult& result, const LibfprintPrints& prints, WorkerPool& pool, ProgressShare& progress) {
    PairFigures& out = result.libfprint.pairs;
    out = {};
    const auto& pairs = result.pairs;
    for (const ImagePair& pair : pairs) out.comparisons.push_back({pair.probe, pair.reference, pair.genuine, 0, false});
    const auto hasPrint = [&](int image) { return !prints.single[static_cast<size_t>(image)].empty(); };

    // Each probe's gallery: the references of its pairs that have a print,
    // the other fingers' first, so that a match (which ends libfprint's
    // identification) comes as late as it can.
    std::vector<std::vector<size_t>> galleries(result.images.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        if (hasPrint(pairs[i].probe) && hasPrint(pairs[i].reference)) galleries[static_cast<size_t>(pairs[i].probe)].push_back(i);
    std::vector<int> probes;
    for (size_t image = 0; image < galleries.size(); ++image) {
        auto& gallery = galleries[image];
        if (gallery.empty()) continue;
        std::stable_partition(gallery.begin(), gallery.end(), [&](size_t i) { return !pairs[i].genuine; });
        probes.push_back(static_cast<int>(image));
    }

    // The largest galleries first, so that no worker is left with a long one at the end.
    std::stable_sort(probes.begin(), probes.end(),
                     [&](int a, int b) { return galleries[static_cast<size_t>(a)].size() > galleries[static_cast<size_t>(b)].size(); });

    std::vector<char> compared(pairs.size(), 0);
    std::atomic<bool> scoresMissing{false};
    pool.ForEach(probes.size(), [&](size_t job, LibfprintWorker& worker) {
        const auto probe = static_cast<size_t>(probes[job]);
        const auto& gallery = galleries[probe];
        std::vector<PrintBytes> galleryPrints;
        for (size_t i : gallery) galleryPrints.push_back(prints.single[static_cast<size_t>(pairs[i].reference)]);
        const ImageRecord& image = result.images[probe];
        // After a match the rest of the gallery is identified again.
        for (size_t from = 0; from < gallery.size();) {
            const auto decision = worker.Identify(std::span(galleryPrints).subspan(from), {image.pixels, image.size});
            if (!decision.read) break;  // what is left counts as not compared
            const size_t answered = decision.matchIndex < 0 ? gallery.size() - from : static_cast<size_t>(decision.matchIndex) + 1;
            if (decision.scores.size() < answered) scoresMissing = true;
            for (size_t g = 0; g < answered; ++g) {
                const size_t pair = gallery[from + g];
                const bool accepted = static_cast<int>(g) == decision.matchIndex;
                Comparison& c = out.comparisons[pair];
                c.score = g < decision.scores.size() ? decision.scores[g] : (accepted ? kBozorthThreshold : 0);
                c.accepted = accepted;
                compared[pair] = 1;
            }
            from += answered;
        }
        progress.Tick();
    });
    progress.Finish();

    for (size_t i = 0; i < pairs.size(); ++i)
        if (!compared[i]) ++(pairs[i].genuine ? out.genuineWithFailure : out.impostorWithFailure);
    for (const auto& impressions : LoadedByFinger(result))
        for (int image : impressions) out.failuresToEnrol += !hasPrint(image);
    result.libfprint.scoresKnown = !scoresMissing;
    out.measured = true;
    SummarisePairs(out, pairs, result.libfprint.scoresKnown);
}

}  // namespace halvard::eval
