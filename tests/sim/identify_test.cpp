// Identification against stored templates, and the Attunement functions.
#include <cstring>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

class IdentifyTest : public SimTest {
protected:
    // Copies three captures of the finger into 512-byte slots and builds a template from them,
    // failing the test if the build is refused.
    std::array<uint8_t, 500> Enroll(int32_t finger) {
        std::array<std::array<uint8_t, 500>, 3> captures = {Features(finger), Features(finger), Features(finger)};
        std::array<std::array<uint8_t, 512>, 3> slots{};
        for (size_t i = 0; i < 3; ++i) std::memcpy(slots[i].data(), captures[i].data(), 500);
        uint8_t* const pointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
        std::array<uint8_t, 500> tmpl{};
        int32_t length = 0;
        EXPECT_GE(s.CreateEnrollTemplate(pointers, tmpl.data(), &length), 0);
        return tmpl;
    }
    // Fills in a five-entry table: the struct size, 1, then zeros. SetMode(0) must return 1, and
    // the tests then read entries 3 and 4 back as function pointers.
    std::array<uintptr_t, 5> Table() {
        std::array<uintptr_t, 5> table = {sizeof(HalvardAttunementTable), 1, 0, 0, 0};
        int32_t one = 1;
        EXPECT_EQ(s.SetMode(0, &one, table.data()), 1);
        return table;
    }
};

TEST_F(IdentifyTest, SameFingerMatchesOtherFingerDoesNot) {
    const auto tmpl = Enroll(3);
    const auto probe = Features(3);
    ASSERT_GE(s.IdentifyBegin(probe.data()), 0);
    EXPECT_GE(s.MatchTemplate(tmpl.data()), 0);
    // The score of the last match is read back through QueryInt(602).
    const int32_t genuineScore = s.QueryInt(602);
    EXPECT_GE(genuineScore, 20);
    const auto other = Enroll(4);
    const int32_t r = s.MatchTemplate(other.data());
    EXPECT_LT(r, 0);
    EXPECT_EQ(ReasonOf(r), 1540);
    // The impostor's score must fall below the genuine score recorded earlier.
    EXPECT_LT(s.QueryInt(602), genuineScore);
    s.IdentifyEnd();
    EXPECT_EQ(ReasonOf(s.MatchTemplate(tmpl.data())), 1539);  // no identification open
}

// A clean capture matches its finger's template excellently (60 and up); a
// poor swipe (verdict 5) still matches, but in the band learning can improve.
TEST_F(IdentifyTest, APoorSwipeScoresInTheBandLearningImproves) {
    const auto tmpl = Enroll(4);
    int clean = 0, poorInBand = 0, poorRefused = 0;
    // Runs 20 rounds, each with one clean probe and one probe whose capture is preceded by a
    // pushed verdict 5.
    for (int k = 0; k < 20; ++k) {
        for (const bool poor : {false, true}) {
            if (poor) ctl.PushVerdict(5);
            const auto probe = Features(4);
            ASSERT_GE(s.IdentifyBegin(probe.data()), 0);
            const bool matched = s.MatchTemplate(tmpl.data()) >= 0;
            const int32_t score = s.QueryInt(602);
            s.IdentifyEnd();
            if (!poor) clean += matched && score >= 60;
            poorInBand += poor && matched && score < 60;
            poorRefused += poor && !matched;
        }
    }
    // Every clean probe must match with 60 or more. At least 15 of the 20 poor probes must match
    // below 60, and at most 2 may be refused.
    EXPECT_EQ(clean, 20);
    EXPECT_GE(poorInBand, 15);
    EXPECT_LE(poorRefused, 2);
}

TEST_F(IdentifyTest, UnusableProbesAndTemplatesAreRefused) {
    const std::array<uint8_t, 500> zeros{};
    EXPECT_LT(s.IdentifyBegin(zeros.data()), 0);  // no capture yet: the page's zero-filled probe
    const auto probe = Features(5);
    ASSERT_GE(s.IdentifyBegin(probe.data()), 0);
    const int32_t r = s.MatchTemplate(zeros.data());
    EXPECT_LT(r, 0);
    // A refused match leaves the reported score at 0.
    EXPECT_EQ(s.QueryInt(602), 0);
    s.IdentifyEnd();
}

TEST_F(IdentifyTest, EstimateAdvisesLearningForGoodButNotExcellentScores) {
    const auto table = Table();
    const auto estimate = reinterpret_cast<HalvardAttunementEstimateFn>(table[4]);
    struct Case {
        int32_t score;
        int32_t advice;
    };
    // The cases bracket both edges: 19 and 20, then 59 and 60. Advice is 1 only from 20 to 59.
    for (const Case c : {Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{45, 1}, Case{59, 1}, Case{60, 0}, Case{100, 0}}) {
        uint32_t state = 0;
        int32_t aux = 0, advice = -1;
        EXPECT_GE(estimate(c.score, nullptr, &state, &aux, &advice), 0);
        EXPECT_EQ(advice, c.advice) << c.score;
        // Each successful estimate sets state to 1.
        EXPECT_EQ(state, 1u);
    }
    uint32_t state = 0;
    int32_t aux = 0, advice = 0;
    EXPECT_LT(estimate(-1, nullptr, &state, &aux, &advice), 0);  // no identification to estimate
}

TEST_F(IdentifyTest, LearningMergesProbeIntoStoredTemplate) {
    const auto learn = reinterpret_cast<HalvardAttunementLearnFn>(Table()[3]);
    std::array<uint8_t, 2048> work{};
    const auto stored = Enroll(6);
    std::memcpy(work.data(), stored.data(), 500);
    auto probe = Features(6);
    int32_t learned = 0;
    ASSERT_GE(learn(work.data(), probe.data(), &learned), 0);
    EXPECT_GT(learned, 8);
    EXPECT_LE(learned, 500);
    // The probe buffer is expected to change. The next block uses it as the template, so learning
    // writes its merged result into that buffer.
    EXPECT_NE(probe, Features(6));
    // The learned template still identifies the finger.
    const auto next = Features(6);
    ASSERT_GE(s.IdentifyBegin(next.data()), 0);
    EXPECT_GE(s.MatchTemplate(probe.data()), 0);
    s.IdentifyEnd();

    auto stranger = Features(7);
    learned = 0;
    // Learning from a probe of another finger is refused.
    EXPECT_LT(learn(work.data(), stranger.data(), &learned), 0);
}

}  // namespace
}  // namespace halvard::sim::test
