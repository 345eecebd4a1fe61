// Real fingers through the module: impressions of the real readers' recorded
// prints fed through libfprint's virtual image device, enrolled from three
// captures and identified as a page does it, over six sets (seeds).
//
// libfprint's own matcher (bozorth3, enrolled from five impressions through
// the same device, then identify) accepted 12, 12, 14, 14, 13 and 13 of the
// 18 genuine attempts of these sets (78 of 108) and none of the 64
// strangers: every attempt of the four fingers it accepts in every set
// (egis0570, vfs0050, vfs5011, nb1010), a few of aes3500's and none of
// upektc_img's (2 to 11 minutiae). The module accepts 69 (the figure it must
// keep) and no stranger.
#include <cstdio>
#include <map>
#include <optional>

#include "fprint_fixture.h"
#include "recorded_prints.h"

namespace fprint_test {
namespace {

constexpr int kEnrollImpressions = 3;
constexpr std::array<int, 3> kGenuineProbes = {6, 7, 8};
constexpr int kImpressions = 8;
constexpr int kSets = 6;
constexpr int kGenuineAcceptedAtLeast = 69;
// Three captures that each hold at least this many minutiae enroll in 9 of
// the 12 such enrollments of these sets (vfs0050 in sets 4 and 6 and egis0570
// in set 5 have two captures that pair too few of their 60 to 70 minutiae).
constexpr int kEnoughMinutiae = 30;

struct SetOutcome {
    int enrolled = 0, enrollable = 0, enrolledEnough = 0;
    int genuine = 0, genuineAccepted = 0, wrongFinger = 0;
    int strangers = 0, strangersAccepted = 0;
};

class RecordedPrintsTest : public FprintTest {
protected:
    // The features of one capture of the image. The capture waits first: an
    // image this large fills the socket until the device reads it.
    std::optional<std::array<uint8_t, 500>> Capture(const halvard::fingerprint::GreyImage& image) {
        const auto pending = CaptureAsync(20000);
        EXPECT_TRUE(reader.SendImage(image.pixels, image.size));
        if (pending->result.get() != 0) return std::nullopt;
        return pending->features;
    }
    static int MinutiaCount(const std::array<uint8_t, 500>& features) { return features[4]; }

    // The enrolled finger the probe is identified as (best score among the
    // matching templates), or -1.
    int Identify(const std::array<uint8_t, 500>& probe, const std::map<int, std::array<uint8_t, 500>>& templates) {
        if (sensor.IdentifyBegin(probe.data()) != 0) return -1;
        int best = -1, bestScore = -1;
        for (const auto& [finger, templ] : templates) {
            if (sensor.MatchTemplate(templ.data()) != 0) continue;
            const int score = sensor.QueryInt(HSM_MatchScore);
            if (score > bestScore) best = finger, bestScore = score;
        }
        sensor.IdentifyEnd();
        return best;
    }

    SetOutcome RunSet(uint64_t seed) {
        SetOutcome out;
        const auto prints = RecordedPrints();
        std::map<int, std::array<uint8_t, 500>> templates;
        std::map<int, std::vector<std::optional<std::array<uint8_t, 500>>>> probes;
        for (int p = 0; p < static_cast<int>(prints.size()); ++p) {
            const auto upright = UprightPrint(prints[static_cast<size_t>(p)]);
            EXPECT_TRUE(upright) << prints[static_cast<size_t>(p)].reader;
            if (!upright) continue;
            const bool ridged = p < kRidgedPrints;
            if (ridged) {
                std::array<std::array<uint8_t, 512>, 3> slots{};
                int fewest = 1000;
                for (int i = 0; i < kEnrollImpressions; ++i) {
                    const auto features = Capture(RealImpression(*upright, p, i + 1, seed));
                    if (features) std::copy(features->begin(), features->end(), slots[static_cast<size_t>(i)].begin());
                    fewest = std::min(fewest, features ? MinutiaCount(*features) : 0);
                }
                uint8_t* const slotPointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
                std::array<uint8_t, 500> templ{};
                int32_t length = 0;
                const bool enrolled = sensor.CreateEnrollTemplate(slotPointers, templ.data(), &length) == 0;
                if (enrolled) templates[p] = templ;
                out.enrolled += enrolled;
                out.enrollable += fewest >= kEnoughMinutiae;
                out.enrolledEnough += enrolled && fewest >= kEnoughMinutiae;
                std::printf("seed %llu %-13s enrollment captures: fewest %d minutiae, %s\n", static_cast<unsigned long long>(seed),
                            std::string(prints[static_cast<size_t>(p)].reader).c_str(), fewest, enrolled ? "enrolled" : "refused");
                for (int i : kGenuineProbes) probes[p].push_back(Capture(RealImpression(*upright, p, i, seed)));
            } else {
                for (int i = 1; i <= kImpressions; ++i) probes[p].push_back(Capture(RealImpression(*upright, p, i, seed)));
            }
        }
        for (const auto& [p, list] : probes) {
            for (const auto& probe : list) {
                const int who = probe ? Identify(*probe, templates) : -1;
                if (p < kRidgedPrints) {
                    ++out.genuine;
                    out.genuineAccepted += who == p;
                    out.wrongFinger += who >= 0 && who != p;
                } else {
                    ++out.strangers;
                    out.strangersAccepted += who >= 0;
                }
            }
        }
        std::printf("seed %llu: enrolled %d of %d, genuine accepted %d of %d (%d as another finger), strangers accepted %d of %d\n",
                    static_cast<unsigned long long>(seed), out.enrolled, kRidgedPrints, out.genuineAccepted, out.genuine,
                    out.wrongFinger, out.strangersAccepted, out.strangers);
        return out;
    }
};

TEST_F(RecordedPrintsTest, RealFingersEnrollAndAreIdentifiedStrangersAreNot) {
    SetOutcome total;
    for (uint64_t seed = 1; seed <= kSets; ++seed) {
        const SetOutcome set = RunSet(seed);
        total.enrollable += set.enrollable;
        total.enrolledEnough += set.enrolledEnough;
        total.genuineAccepted += set.genuineAccepted;
        total.wrongFinger += set.wrongFinger;
        total.strangersAccepted += set.strangersAccepted;
        EXPECT_GE(set.enrolled, 3) << "seed " << seed;
    }
    EXPECT_GE(total.enrolledEnough * 4, total.enrollable * 3);  // fingers with enough minutiae enroll
    EXPECT_GE(total.enrollable, kSets);
    EXPECT_GE(total.genuineAccepted, kGenuineAcceptedAtLeast);
    EXPECT_EQ(total.wrongFinger, 0);
    EXPECT_EQ(total.strangersAccepted, 0);
}

}  // namespace
}  // namespace fprint_test
