// The pairs both matchers compare: how many, which is the probe, which are FVC's.
#include "eval/image_pairs.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace halvard::eval {
namespace {

// Three fingers of four impressions, finger 1's second impression missing.
std::vector<ImagePlace> ThreeFingers() {
    std::vector<ImagePlace> places;
    for (int f = 0; f < 3; ++f)
        for (int i = 1; i <= 4; ++i) places.push_back({f, i, !(f == 1 && i == 2)});
    return places;
}

TEST(ImagePairsTest, EveryTwoImpressionsOnceTheLaterAsProbe) {
    const auto places = ThreeFingers();
    const auto pairs = MakeImagePairs(places, true);
    // Genuine: 6 + 3 + 6; impostor: 4 x 3 + 4 x 4 + 3 x 4.
    int genuine = 0, impostor = 0, fvcImpostor = 0;
    std::set<std::pair<int, int>> seen;
    for (const ImagePair& p : pairs) {
        const ImagePlace& probe = places[static_cast<size_t>(p.probe)];
        const ImagePlace& reference = places[static_cast<size_t>(p.reference)];
        EXPECT_TRUE(probe.loaded && reference.loaded);
        EXPECT_EQ(p.genuine, probe.finger == reference.finger);
        // The later impression is the probe; of two first impressions, the later finger.
        EXPECT_TRUE(probe.impression > reference.impression ||
                    (probe.impression == reference.impression && probe.finger > reference.finger));
        EXPECT_TRUE(seen.insert({std::min(p.probe, p.reference), std::max(p.probe, p.reference)}).second) << "twice";
        genuine += p.genuine;
        impostor += !p.genuine;
        fvcImpostor += !p.genuine && p.fvc;
        EXPECT_EQ(p.fvc, p.genuine || (reference.impression == 1 && probe.impression == 1));
    }
    EXPECT_EQ(genuine, 15);
    EXPECT_EQ(impostor, 40);
    EXPECT_EQ(fvcImpostor, 3);
    // FVC's pairs come first.
    for (size_t i = 1; i < pairs.size(); ++i) EXPECT_GE(pairs[i - 1].fvc, pairs[i].fvc);
}

TEST(ImagePairsTest, FvcImpostorsAreTheFirstImpressions) {
    auto places = ThreeFingers();
    places[0].loaded = false;  // finger 0's first impression missing: its second stands in
    const auto pairs = MakeImagePairs(places, false);
    std::set<std::pair<int, int>> impostors;
    for (const ImagePair& p : pairs) {
        EXPECT_TRUE(p.fvc);
        if (!p.genuine) impostors.insert({p.probe, p.reference});
    }
    // Image 1 is finger 0's second impression: later than the others' first.
    EXPECT_EQ(impostors, (std::set<std::pair<int, int>>{{1, 4}, {1, 8}, {8, 4}}));
    EXPECT_TRUE(MakeImagePairs({}, true).empty());
}

}  // namespace
}  // namespace halvard::eval
