// The pages' way for libfprint's matcher, from the pair scores
// (libfprint_measurement.h).
//
// libfprint compares a probe with each copy a print holds, in order, and
// stops at the first that reaches its threshold; an identification answers
// with the first print of the gallery that matches. So what it answers for a
// print holding a finger's first three impressions follows from the scores of
// the probe against each of those impressions alone: the same detection on
// the same images, the same comparisons.
#include <algorithm>
#include <unordered_map>

#include "eval/libfprint_measurement.h"

namespace halvard::eval {
namespace {

constexpr size_t kEnrolledImpressions = 3;

struct Template {
    int finger = 0;
    std::vector<int> impressions;  // its images, in order
};

}  // namespace

void IdentifyFromPairs(EvaluationResult& result, const LibfprintPrints& prints) {
    PageFigures& out = result.libfprint.page;
    out = {};
    const PairFigures& pairs = result.libfprint.pairs;
    if (!result.allImpostors || !pairs.measured) return;
    std::unordered_map<int64_t, size_t> pairOf;  // (probe, reference) -> pair
    const auto key = [&](int probe, int reference) { return int64_t{probe} * static_cast<int64_t>(result.images.size()) + reference; };
    for (size_t i = 0; i < result.pairs.size(); ++i) pairOf[key(result.pairs[i].probe, result.pairs[i].reference)] = i;
    const auto hasPrint = [&](int image) { return !prints.single[static_cast<size_t>(image)].empty(); };

    std::vector<Template> templates;
    std::vector<std::pair<int, int>> probes;  // image, finger
    const auto byFinger = LoadedByFinger(result);
    for (size_t f = 0; f < byFinger.size(); ++f) {
        const auto& impressions = byFinger[f];
        if (impressions.size() <= kEnrolledImpressions) continue;
        ++out.fingers;
        Template t{static_cast<int>(f), std::vector<int>(impressions.begin(), impressions.begin() + kEnrolledImpressions)};
        std::string refused;
        for (int image : t.impressions)
            if (!hasPrint(image)) refused += (refused.empty() ? "" : ", ") + result.images[static_cast<size_t>(image)].path.filename().string();
        if (refused.empty()) templates.push_back(std::move(t));
        else out.refusals.push_back(result.fingerNames[f] + ": libfprint found no minutiae in " + refused);
        for (size_t p = kEnrolledImpressions; p < impressions.size(); ++p) probes.push_back({impressions[p], static_cast<int>(f)});
    }
    out.enrolled = static_cast<int>(templates.size());

    for (const auto& [probe, finger] : probes) {
        ++out.attempts;
        int best = -1, answer = -1;
        double bestScore = 0;
        bool begun = hasPrint(probe);
        for (const Template& t : templates) {
            if (!begun) break;
            // The finger's score is its best copy's; libfprint accepts it when any copy reaches its threshold.
            double score = 0;
            bool accepted = false;
            for (int reference : t.impressions) {
                const auto found = pairOf.find(key(probe, reference));
                if (found == pairOf.end()) {
                    begun = false;  // a pair the run did not compare: nothing to answer from
                    break;
                }
                const Comparison& c = pairs.comparisons[found->second];
                score = std::max(score, c.score);
                accepted = accepted || c.accepted;
            }
            if (!begun) break;
            out.comparisons.push_back({probe, t.finger, t.finger == finger, score, accepted});
            if (score > bestScore) {
                bestScore = score;
                best = t.finger;
            }
            if (accepted && answer < 0) answer = t.finger;
        }
        out.rank1 += begun && best == finger;
        if (!begun || answer < 0) ++out.pageFailed;
        else if (answer == finger) ++out.pageFound;
        else ++out.pageWrong;
    }
    out.measured = true;
}

}  // namespace halvard::eval
