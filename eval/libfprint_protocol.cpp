// libfprint's own enrollment on the set, through its virtual image device.
//
// Each finger is enrolled from its first impressions, one per enrollment
// stage (all but the last impression, repeated in order, when a finger has
// fewer than stages + 1; see libfprint_prints.cpp). Its next impression is
// then identified against its own enrolled finger and the next K enrolled
// fingers (in set order, wrapping round), its own last: every one of them is
// compared, since libfprint stops at the first match and, after a false
// match, the rest of the gallery is tried again. That gives one genuine
// attempt and K impostor attempts per finger. In the full protocol every
// further impression is identified the same way, against all enrolled
// fingers.
#include <algorithm>

#include "eval/libfprint_measurement.h"

namespace halvard::eval {
namespace {

// bozorth3's score of each compared copy, grouped by enrolled finger (each
// holds `stages` copies): the best of each group. The last group may be cut
// short where libfprint stopped at a match.
std::vector<int> ScorePerFinger(const std::vector<int>& scores, int stages) {
    std::vector<int> out;
    for (size_t i = 0; i < scores.size(); i += static_cast<size_t>(stages))
        out.push_back(*std::max_element(scores.begin() + static_cast<long>(i),
                                        scores.begin() + static_cast<long>(std::min(scores.size(), i + static_cast<size_t>(stages)))));
    return out;
}

struct Attempt {
    size_t own = 0;  // index into the enrolled fingers
    int probe = 0;   // image
};

struct Outcome {
    bool read = false;
    std::vector<Comparison> comparisons;
};

// Identifies the probe against enrolled[order...] and records every comparison:
// after a match the rest of the gallery is tried again.
Outcome IdentifyAll(LibfprintWorker& worker, const std::vector<EnrolledFinger>& enrolled, const std::vector<size_t>& order,
                    const Attempt& attempt, const fprint::GreyImage& image, int stages) {
    Outcome out;
    std::vector<PrintBytes> gallery;
    for (size_t g : order) gallery.push_back(enrolled[g].print);
    for (size_t from = 0; from < order.size();) {
        const auto decision = worker.Identify(std::span(gallery).subspan(from), image);
        if (!decision.read) return out;
        out.read = true;
        const auto scores = ScorePerFinger(decision.scores, stages);
        const size_t answered = decision.matchIndex < 0 ? order.size() - from : static_cast<size_t>(decision.matchIndex) + 1;
        for (size_t g = 0; g < answered; ++g) {
            const size_t which = order[from + g];
            const bool accepted = static_cast<int>(g) == decision.matchIndex;
            out.comparisons.push_back({attempt.probe, enrolled[which].finger, which == attempt.own, g < scores.size() ? scores[g] : 0.0, accepted});
        }
        from += answered;
    }
    return out;
}

}  // namespace

void IdentifyEnrolledFingers(EvaluationResult& result, const LibfprintPrints& prints, WorkerPool& pool, const LibfprintProtocol& protocol,
                             ProgressShare& progress) {
    OwnEnrollmentFigures& out = result.libfprint.own;
    out = {};
    out.protocol = protocol;
    out.fingers = prints.ownFingers;
    out.enrolled = static_cast<int>(prints.enrolled.size());
    out.refusals = prints.ownRefusals;
    const auto& enrolled = prints.enrolled;
    const size_t everyOther = enrolled.empty() ? 0 : enrolled.size() - 1;
    const size_t others = protocol.impostorFingers < 0 ? everyOther : std::min(everyOther, static_cast<size_t>(protocol.impostorFingers));
    std::vector<Attempt> attempts;
    for (size_t e = 0; e < enrolled.size(); ++e) {
        const size_t probes = protocol.allProbes ? enrolled[e].probes.size() : std::min<size_t>(1, enrolled[e].probes.size());
        for (size_t p = 0; p < probes; ++p) attempts.push_back({e, enrolled[e].probes[p]});
    }
    std::vector<Outcome> outcomes(attempts.size());
    pool.ForEach(attempts.size(), [&](size_t a, LibfprintWorker& worker) {
        const Attempt& attempt = attempts[a];
        std::vector<size_t> order;  // the gallery: the next fingers, its own last
        for (size_t k = 1; k <= others; ++k) order.push_back((attempt.own + k) % enrolled.size());
        order.push_back(attempt.own);
        const ImageRecord& image = result.images[static_cast<size_t>(attempt.probe)];
        outcomes[a] = IdentifyAll(worker, enrolled, order, attempt, {image.pixels, image.size}, result.libfprint.stages);
        progress.Tick();
    });
    progress.Finish();

    for (size_t a = 0; a < attempts.size(); ++a) {
        auto& comparisons = outcomes[a].comparisons;
        if (!outcomes[a].read) {
            // An unread probe is a refused genuine attempt.
            ++out.unread;
            comparisons = {{attempts[a].probe, enrolled[attempts[a].own].finger, true, 0, false}};
        }
        for (const Comparison& c : comparisons) out.operatingPoint.Add(c.genuine, c.accepted);
        out.comparisons.insert(out.comparisons.end(), comparisons.begin(), comparisons.end());
    }
    if (result.libfprint.scoresKnown) {
        std::vector<double> genuine, impostor;
        for (const Comparison& c : out.comparisons) (c.genuine ? genuine : impostor).push_back(c.score);
        out.rates = ComputeErrorRates(genuine, impostor);
    }
}

}  // namespace halvard::eval
