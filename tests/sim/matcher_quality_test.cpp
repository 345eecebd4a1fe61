// Matcher quality over simulated fingers, through the calls the pages use:
// enrollment templates from three captures, probes identified against them.
#include <cstring>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

class MatcherQualityTest : public SimTest {
protected:
    // Uses the same three-capture build as the page, and tags a refused build with the finger
    // number.
    std::array<uint8_t, 500> Enroll(int32_t finger) {
        std::array<std::array<uint8_t, 512>, 3> slots{};
        for (auto& slot : slots) {
            const auto f = Features(finger);
            std::memcpy(slot.data(), f.data(), 500);
        }
        uint8_t* const pointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
        std::array<uint8_t, 500> tmpl{};
        int32_t length = 0;
        EXPECT_GE(s.CreateEnrollTemplate(pointers, tmpl.data(), &length), 0) << "finger " << finger;
        return tmpl;
    }
    // IdentifyEnd is called only after a successful IdentifyBegin. A probe that cannot begin
    // counts as no match.
    bool Matches(const std::array<uint8_t, 500>& probe, const std::array<uint8_t, 500>& tmpl) {
        if (s.IdentifyBegin(probe.data()) < 0) return false;
        const bool matched = s.MatchTemplate(tmpl.data()) >= 0;
        s.IdentifyEnd();
        return matched;
    }
};

TEST_F(MatcherQualityTest, GenuineAcceptedImpostorsRejected) {
    // 12 fingers times 17 probes gives 204 genuine and 204 impostor trials, just over the 200
    // minimum checked below.
    constexpr int kFingers = 12, kProbesPerFinger = 17;
    std::vector<std::array<uint8_t, 500>> templates;
    for (int f = 0; f < kFingers; ++f) templates.push_back(Enroll(100 + f));
    int genuine = 0, genuineAccepted = 0, impostor = 0, impostorAccepted = 0;
    for (int f = 0; f < kFingers; ++f) {
        for (int p = 0; p < kProbesPerFinger; ++p) {
            const auto probe = Features(100 + f);
            ++genuine;
            genuineAccepted += Matches(probe, templates[static_cast<size_t>(f)]);
            // Each probe also meets one other finger's template (a different one each time).
            const int other = (f + 1 + p % (kFingers - 1)) % kFingers;
            ++impostor;
            impostorAccepted += Matches(probe, templates[static_cast<size_t>(other)]);
        }
    }
    EXPECT_GE(genuine, 200);
    EXPECT_GE(impostor, 200);
    // Integer products avoid division. With 204 trials, at least 198 genuine matches are needed
    // (97%), and at most one impostor may be accepted (204 × 5 = 1020).
    EXPECT_GE(genuineAccepted * 100, genuine * 97) << genuineAccepted << " of " << genuine;
    EXPECT_LE(impostorAccepted * 1000, impostor * 5) << impostorAccepted << " of " << impostor;
}

}  // namespace
}  // namespace halvard::sim::test
