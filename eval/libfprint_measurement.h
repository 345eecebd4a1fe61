// libfprint's matcher (bozorth3) on the run's images, in worker processes.
//
// Each image is read by libfprint once into a print of its own (one copy): an
// enrollment takes one image per stage, and each stage hands out the print of
// its image. Each image is then identified once against the prints of every
// image it is paired with (libfprint compares a probe's minutiae, found once,
// with each print of the gallery: about 0.5 ms a print against 20-35 ms for
// finding them), so every pair costs one comparison. libfprint stops at the
// first print that matches; the rest of the gallery is identified again, so
// the prints likeliest to match (the probe's own finger) come last.
//
// libfprint's own enrollment (a print holding one impression per stage, the
// next impression identified) is measured beside, from the same enrollments.
#pragma once

#include <atomic>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "eval/evaluation.h"
#include "eval/libfprint_results.h"
#include "eval/worker_pool.h"

namespace halvard::eval {

struct LibfprintSetup {
    std::filesystem::path program;  // the worker program
    int workers = 1;
    LibfprintProtocol protocol;
};

// Measures into result.libfprint. Needs the images loaded and paired
// (LoadImages, PairImages) and reads nothing else, so the features can be
// read meanwhile.
void MeasureLibfprint(EvaluationResult& result, const LibfprintSetup& setup, std::stop_token stop, const OneDone& done);

// The progress units MeasureLibfprint reports (it makes up any it skipped).
int LibfprintUnits(const EvaluationResult& result, const LibfprintProtocol& protocol);

// --- its steps ---

// A phase's share of the progress: ticks as work gets done, and makes up the
// rest of its units at its end.
class ProgressShare {
public:
    ProgressShare(const OneDone& done, int units) : done_(done), units_(units) {}
    void Tick(int n = 1);
    void Finish();

private:
    const OneDone& done_;
    int units_;
    std::atomic<int> used_{0};
};

struct EnrolledFinger {
    int finger = 0;
    PrintBytes print;          // one copy per stage
    std::vector<int> probes;   // its impressions not enrolled
};

struct LibfprintPrints {
    std::vector<PrintBytes> single;  // per image: its own print; empty when there is none
    std::vector<std::string> why;    // per image without a print: why not
    int ownFingers = 0;              // fingers libfprint's own enrollment was offered
    std::vector<EnrolledFinger> enrolled;
    std::vector<std::string> ownRefusals;
};

// Every loaded image's own print: from libfprint's own enrollment of each
// finger (its first impressions), then from enrollments of the rest.
LibfprintPrints ReadPrints(const EvaluationResult& result, WorkerPool& pool, const LibfprintProtocol& protocol, ProgressShare& progress);

// bozorth3's score for every pair, into result.libfprint.pairs.
void ScorePairs(EvaluationResult& result, const LibfprintPrints& prints, WorkerPool& pool, ProgressShare& progress);

// libfprint's own enrollment's identifications, into result.libfprint.own.
void IdentifyEnrolledFingers(EvaluationResult& result, const LibfprintPrints& prints, WorkerPool& pool, const LibfprintProtocol& protocol,
                             ProgressShare& progress);

// The pages' way from the pair scores, into result.libfprint.page: what
// libfprint answers for each finger enrolled in a print holding its first
// three impressions, the others identified among all fingers in order. Not
// measured without every impostor pair.
void IdentifyFromPairs(EvaluationResult& result, const LibfprintPrints& prints);

// The loaded images of each finger, in impression order.
std::vector<std::vector<int>> LoadedByFinger(const EvaluationResult& result);

}  // namespace halvard::eval
