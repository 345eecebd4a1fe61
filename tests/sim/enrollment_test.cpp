// Building enrollment templates from three slots, by enrollment type.
#include <string>
#include <algorithm>
#include <cstring>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

class EnrollmentTest : public SimTest {
protected:
    // Captures the given finger into a 512-byte slot, as the enrollment loop keeps it.
    std::array<uint8_t, 512> Slot(int32_t finger, bool poor = false) {
        ctl.SetFinger(finger);
        if (poor) ctl.PushVerdict(5);  // a poor-quality swipe
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        EXPECT_EQ(s.Capture(features, length), 0);
        std::array<uint8_t, 512> slot{};
        std::memcpy(slot.data(), features.data(), static_cast<size_t>(length));
        return slot;
    }
    int32_t Build(std::array<std::array<uint8_t, 512>, 3>& slots, std::array<uint8_t, 500>& out, int32_t& length) {
        uint8_t* const pointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
        return s.CreateEnrollTemplate(pointers, out.data(), &length);
    }
};

TEST_F(EnrollmentTest, ThreeCapturesOfOneFingerMakeATemplate) {
    std::array<std::array<uint8_t, 512>, 3> slots = {Slot(3), Slot(3), Slot(3)};
    std::array<uint8_t, 500> out{};
    int32_t length = 0;
    ASSERT_GE(Build(slots, out, length), 0);
    EXPECT_GT(length, 8);
    EXPECT_LE(length, 500);
    const int32_t minutiae = s.QueryInt(605);
    EXPECT_GE(minutiae, 12);
    EXPECT_LE(20 + 5 * minutiae, length);  // the header and 5 bytes a minutia, then the ridge flow
}

// Which slot holds another finger, and the reason each type answers with.
// With type 23 two captures of a finger that match clearly make the template
// and a third of another finger is left out; the odd one is named where the
// two agree only loosely (poor swipes).
struct RefusalCase {
    int32_t type;
    std::array<int32_t, 3> fingers;
    int32_t reason;  // 0: accepted
    bool poor = false;  // the captures of the finger that recurs are poor swipes
};

class EnrollmentRefusalTest : public EnrollmentTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EnrollmentRefusalTest, ReasonNamesWhatToKeep) {
    const RefusalCase& c = GetParam();
    ctl.SetEnrollType(c.type);
    const auto slot = [&](int i) {
        const int32_t finger = c.fingers[static_cast<size_t>(i)];
        const bool recurs = std::count(c.fingers.begin(), c.fingers.end(), finger) > 1;
        return Slot(finger, c.poor && recurs);
    };
    std::array<std::array<uint8_t, 512>, 3> slots = {slot(0), slot(1), slot(2)};
    if (c.type == 24) slots[2] = slots[1];  // the loop passes the second capture twice
    std::array<uint8_t, 500> out{};
    int32_t length = 0;
    const int32_t r = Build(slots, out, length);
    if (c.reason == 0) {
        EXPECT_GE(r, 0);
    } else {
        EXPECT_LT(r, 0);
        EXPECT_EQ(ReasonOf(r), c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(ByType, EnrollmentRefusalTest,
                         ::testing::Values(RefusalCase{23, {9, 4, 4}, 0}, RefusalCase{23, {4, 4, 9}, 0},
                                           RefusalCase{23, {4, 9, 4}, 1545, true},
                                           RefusalCase{23, {4, 4, 9}, 1546, true}, RefusalCase{23, {4, 8, 9}, 1543},
                                           RefusalCase{22, {9, 4, 4}, 1543}, RefusalCase{22, {4, 9, 4}, 1544},
                                           RefusalCase{22, {4, 4, 4}, 0}, RefusalCase{24, {4, 4, 4}, 0},
                                           RefusalCase{24, {4, 9, 9}, 1543}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             const RefusalCase& c = info.param;
                             return "Type" + std::to_string(c.type) + "_Fingers" + std::to_string(c.fingers[0]) +
                                    std::to_string(c.fingers[1]) + std::to_string(c.fingers[2]) + (c.poor ? "_PoorSwipes" : "");
                         });

TEST_F(EnrollmentTest, EmptySlotsAndInjectedReasons) {
    std::array<std::array<uint8_t, 512>, 3> slots{};
    std::array<uint8_t, 500> out{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(Build(slots, out, length)), 1543);
    slots = {Slot(2), Slot(2), Slot(2)};
    ctl.InjectFailure(HSO_CreateEnrollTemplate, -1, 1545, 1);
    const int32_t injected = Build(slots, out, length);
    EXPECT_EQ(ReasonOf(injected), 1545);
    EXPECT_EQ(s.FormatSdkError(injected), -113);
    EXPECT_GE(Build(slots, out, length), 0);
}

}  // namespace
}  // namespace halvard::sim::test
