// Real fingers through the module: impressions of the real readers' recorded
// prints fed through libfprint's virtual image device, enrolled from three
// captures and identified as a page does it, over six sets (seeds).
//
// libfprint's own matcher (bozorth3) gets the same images in each run, through
// halvard-eval: enrolled from impressions 1 to 5 through the virtual device,
// then impressions 6 to 8 identified. With Debian's libfprint 1.94.5 it
// accepts 12, 12, 14, 14, 13 and 13 of the 18 genuine attempts of these sets
// (78 of 108): every attempt of egis0570, vfs0050, vfs5011 and nb1010, a few
// of aes3500's and none of upektc_img's (2 to 11 minutiae); it accepts none of
// the strangers. The module must accept at least as many in every set (it
// accepts 15, 14, 15, 15, 15 and 15: 89), no stranger, and no probe as
// another finger.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "fprint_fixture.h"
#include "fprint_sensor.h"
#include "matcher.h"
#include "recorded_prints.h"

namespace fprint_test {
namespace {

constexpr int kEnrollImpressions = 3;
constexpr std::array<int, 3> kGenuineProbes = {6, 7, 8};
constexpr int kImpressions = 8;
constexpr int kSets = 6;
// Three captures that each hold at least this many minutiae always enroll
// (16 such enrollments in these sets; 24 of 24 in sets 7 to 16, which were
// not used to tune the matcher). From 12, enrollment's least, 29 of 30 do.
constexpr int kEnoughMinutiae = 25;

// The genuine attempts libfprint's matcher accepts in the set made with
// `seed`, measured in processes of their own (libfprint's matcher needs a
// virtual device of its own): fprint-recorded-set writes the set,
// halvard-eval --libfprint-full enrolls and identifies, and its CSV lists
// every attempt of libfprint's own enrollment (protocol "enrolled").
std::optional<int> Bozorth3GenuineAccepted(uint64_t seed) {
    char pattern[] = "/tmp/halvard-recorded-XXXXXX";
    if (!::mkdtemp(pattern)) return std::nullopt;
    const std::filesystem::path dir = pattern;
    const std::string set = (dir / "set").string(), csv = (dir / "scores.csv").string();
    const std::string command = std::string("'") + HALVARD_RECORDED_SET_TOOL + "' '" + set + "' " + std::to_string(seed) + " && '" +
                                HALVARD_EVAL_TOOL + "' --libfprint-full --csv '" + csv + "' --html '" + (dir / "report.html").string() +
                                "' '" + set + "' >/dev/null 2>&1";
    std::optional<int> accepted;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(csv);
        accepted = 0;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> field;  // matcher,protocol,probe,reference,genuine,score,accepted
            std::stringstream row(line);
            for (std::string f; std::getline(row, f, ',');) field.push_back(f);
            *accepted += field.size() == 7 && field[0] == "libfprint" && field[1] == "enrolled" && field[4] == "1" && field[6] == "1";
        }
    }
    std::filesystem::remove_all(dir);
    return accepted;
}

struct SetOutcome {
    int enrolled = 0, enrollable = 0, enrolledEnough = 0;
    int genuine = 0, genuineAccepted = 0, wrongFinger = 0;
    int strangers = 0, strangersAccepted = 0;
    int otherTemplates = 0, otherTemplatesMatched = 0;  // a probe against another finger's template
};

// What Identify finds for one probe.
struct Identification {
    int finger = -1;  // the best-scoring matching template's finger, or -1
    int compared = 0, matchedOthers = 0;  // other fingers' templates compared, and those that matched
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

    // The probe of finger `own` (-1: a stranger) against every template.
    Identification Identify(const std::array<uint8_t, 500>& probe, int own, const std::map<int, std::array<uint8_t, 500>>& templates) {
        Identification out;
        if (sensor.IdentifyBegin(probe.data()) != 0) return out;
        int bestScore = -1;
        for (const auto& [finger, templ] : templates) {
            const bool matched = sensor.MatchTemplate(templ.data()) == 0;
            if (finger != own) {
                ++out.compared;
                out.matchedOthers += matched;
            }
            if (!matched) continue;
            const int score = sensor.QueryInt(HSM_MatchScore);
            if (score > bestScore) out.finger = finger, bestScore = score;
        }
        sensor.IdentifyEnd();
        return out;
    }

    // The scores of the enrollment's three captures against each other (-1
    // where one cannot be read): where an enrollment is refused, they show
    // which capture did not agree.
    static std::string MutualScores(const std::array<std::array<uint8_t, 512>, 3>& slots) {
        std::string out;
        for (auto [i, j] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
            const auto r = halvard::fingerprint::MatchFeatureBuffers(std::span(slots[static_cast<size_t>(i)]).first(500),
                                                                     std::span(slots[static_cast<size_t>(j)]).first(500));
            out += " " + std::to_string(i + 1) + "-" + std::to_string(j + 1) + ": " + (r ? std::to_string(r->score) : "-1") +
                   (r && r->matched ? "" : " (no)");
        }
        return out;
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
                std::printf("seed %llu %-13s enrollment captures: fewest %d minutiae, scores%s, %s\n", static_cast<unsigned long long>(seed),
                            std::string(prints[static_cast<size_t>(p)].reader).c_str(), fewest, MutualScores(slots).c_str(),
                            enrolled ? "enrolled" : "refused");
                for (int i : kGenuineProbes) probes[p].push_back(Capture(RealImpression(*upright, p, i, seed)));
            } else {
                for (int i = 1; i <= kImpressions; ++i) probes[p].push_back(Capture(RealImpression(*upright, p, i, seed)));
            }
        }
        for (const auto& [p, list] : probes) {
            for (const auto& probe : list) {
                const Identification found = probe ? Identify(*probe, p < kRidgedPrints ? p : -1, templates) : Identification{};
                const int who = found.finger;
                out.otherTemplates += found.compared;
                out.otherTemplatesMatched += found.matchedOthers;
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
        std::printf("seed %llu: enrolled %d of %d, genuine accepted %d of %d (%d as another finger), strangers accepted %d of %d, "
                    "another finger's template matched %d of %d times\n",
                    static_cast<unsigned long long>(seed), out.enrolled, kRidgedPrints, out.genuineAccepted, out.genuine,
                    out.wrongFinger, out.strangersAccepted, out.strangers, out.otherTemplatesMatched, out.otherTemplates);
        return out;
    }
};

TEST_F(RecordedPrintsTest, RealFingersEnrollAndAreIdentifiedStrangersAreNot) {
    SetOutcome total;
    for (uint64_t seed = 1; seed <= kSets; ++seed) {
        const SetOutcome set = RunSet(seed);
        const std::optional<int> bozorth3 = Bozorth3GenuineAccepted(seed);
        ASSERT_TRUE(bozorth3) << "halvard-eval did not measure libfprint's matcher on set " << seed;
        std::printf("seed %llu: libfprint's matcher accepted %d of 18 genuine attempts\n", static_cast<unsigned long long>(seed), *bozorth3);
        EXPECT_GE(*bozorth3, 12) << "seed " << seed;  // it accepts the four clear fingers
        EXPECT_GE(set.genuineAccepted, *bozorth3) << "seed " << seed;
        total.enrollable += set.enrollable;
        total.enrolledEnough += set.enrolledEnough;
        total.genuineAccepted += set.genuineAccepted;
        total.wrongFinger += set.wrongFinger;
        total.strangersAccepted += set.strangersAccepted;
        total.otherTemplatesMatched += set.otherTemplatesMatched;
        EXPECT_GE(set.enrolled, 4) << "seed " << seed;  // all but upektc_img, and aes3500 in most sets
    }
    EXPECT_EQ(total.enrolledEnough, total.enrollable);  // fingers with enough minutiae enroll
    EXPECT_GE(total.enrollable, 2 * kSets);
    EXPECT_EQ(total.wrongFinger, 0);
    EXPECT_EQ(total.strangersAccepted, 0);
    EXPECT_EQ(total.otherTemplatesMatched, 0);  // no real finger is taken for another, first or not
}

}  // namespace
}  // namespace fprint_test
