// eval-make-finger-set DIR FINGERS IMPRESSIONS easy|fvc|hard|reader [SEED] [EXT] [PICTURE...]:
// writes an evaluation set, for trying halvard-eval by hand and for its
// benchmark: the renderer's fingers, or one finger from each picture given.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finger_set.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: eval-make-finger-set DIR FINGERS IMPRESSIONS easy|fvc|hard|reader [SEED] [EXT] [PICTURE...]\n");
        return 2;
    }
    eval_test::FingerSetSpec spec;
    spec.fingers = std::atoi(argv[2]);
    spec.impressions = std::atoi(argv[3]);
    const std::string kind = argv[4];
    // reader: the shared impression maker's own bounds, as impressions of one real reader's picture differ.
    spec.range = kind == "hard"     ? eval_test::HardImpressions()
                 : kind == "fvc"    ? eval_test::FvcLikeImpressions()
                 : kind == "reader" ? halvard::fingerprint::ImpressionRange{}
                                    : eval_test::EasyImpressions();
    if (argc > 5) spec.seed = std::strtoull(argv[5], nullptr, 10);
    if (argc > 6) spec.extension = argv[6];
    for (int i = 7; i < argc; ++i) spec.pictures.emplace_back(argv[i]);
    return eval_test::WriteFingerSet(argv[1], spec) ? 0 : 1;
}
