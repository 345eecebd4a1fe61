// libfprint's matcher on the set, through its virtual image device.
//
// Each finger is enrolled from its first impressions, one per enrollment
// stage (all but the last impression, repeated in order, when a finger has
// fewer than stages + 1). Its next impression is then identified against its
// own enrolled finger and the next K enrolled fingers (in set order, wrapping
// round), its own last: every one of them is compared, since libfprint stops
// at the first match and, after a false match, the rest of the gallery is
// tried again. That gives one genuine attempt and K impostor attempts per
// finger. In the full protocol every further impression is identified the
// same way, against all enrolled fingers.
//
// bozorth3 costs about a millisecond per compared print and every image goes
// through libfprint's own detector once more, so the full protocol is far
// slower than Halvard's side; the default keeps a run of an FVC-sized set
// within half a minute.
#include <algorithm>
#include <chrono>

#include "eval/evaluation.h"
#include "eval/libfprint_matcher.h"

namespace halvard::eval {
namespace {

// bozorth3's score of each compared print, grouped by enrolled finger (each
// holds `stages` prints): the best of each group. The last group may be cut
// short where libfprint stopped at a match.
std::vector<int> ScorePerFinger(const std::vector<int>& scores, int stages) {
    std::vector<int> out;
    for (size_t i = 0; i < scores.size(); i += static_cast<size_t>(stages))
        out.push_back(*std::max_element(scores.begin() + static_cast<long>(i),
                                        scores.begin() + static_cast<long>(std::min(scores.size(), i + static_cast<size_t>(stages)))));
    return out;
}

constexpr int kLargestImage = 5000;

struct Counter {
    LibfprintFigures& out;
    void Add(int probe, int finger, bool genuine, bool accepted, double score) {
        OperatingPoint& op = out.operatingPoint;
        if (genuine) {
            ++op.genuine;
            op.genuineRejected += !accepted;
        } else {
            ++op.impostor;
            op.impostorAccepted += accepted;
        }
        out.comparisons.push_back({probe, finger, genuine, score, accepted});
    }
};

struct Enrolled {
    int finger;
    LibfprintPrint print;
    std::vector<int> probes;  // the impressions not used to enroll it
};

// Identifies the probe against enrolled[order...] and records every comparison:
// after a match the rest of the gallery is tried again.
void IdentifyAll(LibfprintMatcher& matcher, const std::vector<Enrolled>& enrolled, const std::vector<size_t>& order, int probe,
                 size_t own, const GreyImage& image, LibfprintFigures& out, Counter& count) {
    size_t from = 0;
    while (from < order.size()) {
        std::vector<LibfprintPrint> gallery;
        for (size_t g = from; g < order.size(); ++g) gallery.push_back(enrolled[order[g]].print);
        const auto decision = matcher.Identify(gallery, image);
        if (!decision.read) {
            ++out.unread;
            count.Add(probe, enrolled[own].finger, true, false, 0);  // an unread probe is a refused genuine attempt
            return;
        }
        const auto scores = ScorePerFinger(decision.scores, out.stages);
        out.scoresKnown = out.scoresKnown || !scores.empty();
        const size_t answered = decision.matchIndex < 0 ? gallery.size() : static_cast<size_t>(decision.matchIndex) + 1;
        for (size_t g = 0; g < answered; ++g) {
            const size_t which = order[from + g];
            const bool accepted = static_cast<int>(g) == decision.matchIndex;
            count.Add(probe, enrolled[which].finger, which == own, accepted, g < scores.size() ? scores[g] : 0);
        }
        from += answered;
    }
}

}  // namespace

void MeasureLibfprint(EvaluationResult& result, LibfprintMatcher& matcher, const LibfprintProtocol& protocol,
                      const std::function<void()>& oneDone) {
    const int fingerLimit = protocol.fingers;
    const auto start = std::chrono::steady_clock::now();
    LibfprintFigures& out = result.libfprint;
    out = {};
    if (!matcher.Ready()) {
        out.failure = matcher.Failure();
        return;
    }
    // The virtual device refuses images over 5000 pixels a side.
    if (result.size.width > kLargestImage || result.size.height > kLargestImage) {
        out.failure = "the images are larger than libfprint's virtual image device takes (" + std::to_string(kLargestImage) +
                      " pixels a side)";
        return;
    }
    out.ran = true;
    out.stages = matcher.EnrollStages();
    out.protocol = protocol;
    const auto tick = [&] {
        if (oneDone) oneDone();
    };
    const auto grey = [&](int image) {
        const ImageRecord& record = result.images[static_cast<size_t>(image)];
        return GreyImage{record.pixels, record.size};
    };

    std::vector<Enrolled> enrolled;
    const size_t fingers = fingerLimit < 0 ? result.fingerNames.size() : std::min(result.fingerNames.size(), static_cast<size_t>(fingerLimit));
    for (size_t f = 0; f < fingers; ++f) {
        std::vector<int> impressions;
        for (size_t i = 0; i < result.images.size(); ++i)
            if (result.images[i].finger == static_cast<int>(f) && result.images[i].loaded) impressions.push_back(static_cast<int>(i));
        if (impressions.size() < 2) continue;
        ++out.fingers;
        const size_t used = std::min(static_cast<size_t>(out.stages), impressions.size() - 1);
        std::vector<GreyImage> images;
        for (int s = 0; s < out.stages; ++s) images.push_back(grey(impressions[static_cast<size_t>(s) % used]));
        const auto enrollment = matcher.Enroll(images);
        tick();
        if (!matcher.Ready()) break;
        if (!enrollment.print) {
            out.refusals.push_back(result.fingerNames[f] + ": " + enrollment.failure);
            continue;
        }
        enrolled.push_back({static_cast<int>(f), enrollment.print, std::vector<int>(impressions.begin() + static_cast<long>(used), impressions.end())});
    }
    out.enrolled = static_cast<int>(enrolled.size());

    Counter count{out};
    const size_t everyOther = enrolled.empty() ? 0 : enrolled.size() - 1;
    const size_t others = protocol.impostorFingers < 0 ? everyOther : std::min(everyOther, static_cast<size_t>(protocol.impostorFingers));
    for (size_t e = 0; e < enrolled.size() && matcher.Ready(); ++e) {
        const Enrolled& own = enrolled[e];
        std::vector<size_t> order;  // the gallery: the next fingers, its own last
        for (size_t k = 1; k <= others; ++k) order.push_back((e + k) % enrolled.size());
        order.push_back(e);
        const size_t probes = protocol.allProbes ? own.probes.size() : 1;
        for (size_t p = 0; p < probes && matcher.Ready(); ++p) {
            IdentifyAll(matcher, enrolled, order, own.probes[p], e, grey(own.probes[p]), out, count);
            tick();
        }
    }
    if (!matcher.Ready()) out.failure = "stopped early: " + matcher.Failure();
    if (out.scoresKnown) {
        std::vector<double> genuine, impostor;
        for (const Comparison& c : out.comparisons) (c.genuine ? genuine : impostor).push_back(c.score);
        out.rates = ComputeErrorRates(genuine, impostor);
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace halvard::eval
