// Enrollment, identification and the matcher's accuracy on fingers fed
// through libfprint's virtual image device.
#include <cstdio>

#include "fprint_fixture.h"

namespace fprint_test {
namespace {

TEST_F(FprintTest, EnrolledFromThreeCapturesTheFingerIsIdentifiedAndAnotherIsNot) {
    std::array<std::array<uint8_t, 512>, 3> slots{};
    for (uint32_t i = 0; i < 3; ++i) {
        const auto features = CaptureFinger(7, i);
        std::copy(features.begin(), features.end(), slots[i].begin());
    }
    uint8_t* const slotPointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
    std::array<uint8_t, 500> enrolled{};
    int32_t length = 0;
    ASSERT_EQ(sensor.CreateEnrollTemplate(slotPointers, enrolled.data(), &length), 0);
    EXPECT_GE(sensor.QueryInt(HSM_MinutiaCount), 12);

    const auto same = CaptureFinger(7, 3);
    ASSERT_EQ(sensor.IdentifyBegin(same.data()), 0);
    EXPECT_EQ(sensor.MatchTemplate(enrolled.data()), 0);
    EXPECT_GE(sensor.QueryInt(HSM_MatchScore), 20);
    sensor.IdentifyEnd();

    const auto other = CaptureFinger(8, 3);
    ASSERT_EQ(sensor.IdentifyBegin(other.data()), 0);
    EXPECT_EQ(ReasonOf(sensor.MatchTemplate(enrolled.data())), kNoMatch);
    EXPECT_EQ(sensor.m.last_error_text(nullptr, 0), 0);  // a comparison's answer, no reader failure to explain
    EXPECT_LT(sensor.QueryInt(HSM_MatchScore), 20);
    sensor.IdentifyEnd();
    EXPECT_EQ(ReasonOf(sensor.MatchTemplate(enrolled.data())), HSR_IdentifyNotBegun);  // identification ended
}

// Two captures of a finger that match clearly make the template; a third of
// another finger is left out of it; three different fingers do not enroll.
TEST_F(FprintTest, ACaptureOfAnotherFingerIsLeftOutOrRefused) {
    std::array<std::array<uint8_t, 512>, 3> slots{};
    const int32_t fingers[3] = {11, 11, 12};
    for (uint32_t i = 0; i < 3; ++i) {
        const auto features = CaptureFinger(fingers[i], i);
        std::copy(features.begin(), features.end(), slots[i].begin());
    }
    uint8_t* const slotPointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
    std::array<uint8_t, 500> enrolled{};
    int32_t length = 0;
    ASSERT_EQ(sensor.CreateEnrollTemplate(slotPointers, enrolled.data(), &length), 0);
    const auto matches = [&](int32_t finger, uint32_t n) {
        const auto probe = CaptureFinger(finger, n);
        EXPECT_EQ(sensor.IdentifyBegin(probe.data()), 0);
        const bool matched = sensor.MatchTemplate(enrolled.data()) == 0;
        sensor.IdentifyEnd();
        return matched;
    };
    EXPECT_TRUE(matches(11, 7));
    EXPECT_FALSE(matches(12, 7));
    for (uint32_t i = 0; i < 3; ++i) {
        const auto features = CaptureFinger(20 + static_cast<int32_t>(i), i);
        std::copy(features.begin(), features.end(), slots[i].begin());
    }
    EXPECT_EQ(ReasonOf(sensor.CreateEnrollTemplate(slotPointers, enrolled.data(), &length)), HSR_EnrollNoAgreement);
}

// Two captures of each of 100 fingers: every finger's pair is a genuine
// comparison, each finger's first capture against the next finger's second
// an impostor one.
TEST_F(FprintTest, GenuinePairsAreAcceptedAndImpostorsRejected) {
    constexpr int kFingers = 100;
    std::vector<std::array<uint8_t, 500>> first, second;
    for (int f = 0; f < kFingers; ++f) {
        first.push_back(CaptureFinger(100 + f, 0));
        second.push_back(CaptureFinger(100 + f, 1));
    }
    auto matches = [&](const std::array<uint8_t, 500>& probe, const std::array<uint8_t, 500>& reference) {
        if (sensor.IdentifyBegin(probe.data()) != 0) return false;
        const bool matched = sensor.MatchTemplate(reference.data()) == 0;
        sensor.IdentifyEnd();
        return matched;
    };
    int genuine = 0, impostors = 0;
    for (int f = 0; f < kFingers; ++f) {
        genuine += matches(second[static_cast<size_t>(f)], first[static_cast<size_t>(f)]);
        impostors += matches(second[static_cast<size_t>((f + 1) % kFingers)], first[static_cast<size_t>(f)]);
    }
    std::printf("genuine accepted %d of %d, impostors accepted %d of %d\n", genuine, kFingers, impostors, kFingers);
    EXPECT_GE(genuine, 90);
    EXPECT_LE(impostors, 1);
}

}  // namespace
}  // namespace fprint_test
