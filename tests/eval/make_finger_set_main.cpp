// eval-make-finger-set DIR FINGERS IMPRESSIONS easy|hard [SEED] [EXT]: writes a
// drawn evaluation set, for trying halvard-eval by hand and for its benchmark.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finger_set.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: eval-make-finger-set DIR FINGERS IMPRESSIONS easy|hard [SEED] [EXT]\n");
        return 2;
    }
    eval_test::FingerSetSpec spec;
    spec.fingers = std::atoi(argv[2]);
    spec.impressions = std::atoi(argv[3]);
    spec.range = std::string(argv[4]) == "hard" ? eval_test::HardImpressions() : eval_test::EasyImpressions();
    if (argc > 5) spec.seed = std::strtoull(argv[5], nullptr, 10);
    if (argc > 6) spec.extension = argv[6];
    return eval_test::WriteFingerSet(argv[1], spec) ? 0 : 1;
}
