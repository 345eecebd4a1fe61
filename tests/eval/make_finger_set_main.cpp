// eval-make-finger-set DIR FINGERS IMPRESSIONS easy|fvc|hard [SEED] [EXT]: writes a
// drawn evaluation set, for trying halvard-eval by hand and for its benchmark.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finger_set.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: eval-make-finger-set DIR FINGERS IMPRESSIONS easy|fvc|hard [SEED] [EXT]\n");
        return 2;
    }
    eval_test::FingerSetSpec spec;
    spec.fingers = std::atoi(argv[2]);
    spec.impressions = std::atoi(argv[3]);
    const std::string kind = argv[4];
    spec.range = kind == "hard" ? eval_test::HardImpressions() : kind == "fvc" ? eval_test::FvcLikeImpressions() : eval_test::EasyImpressions();
    if (argc > 5) spec.seed = std::strtoull(argv[5], nullptr, 10);
    if (argc > 6) spec.extension = argv[6];
    return eval_test::WriteFingerSet(argv[1], spec) ? 0 : 1;
}
