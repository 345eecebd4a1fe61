// The multiplexed control call, the HT420 error translation and the
// per-thread last failure code.
#include <thread>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

using SetModeTest = SimTest;

TEST_F(SetModeTest, FormatSdkErrorTranslatesByReasonBits) {
    struct Case {
        int32_t raw;
        int32_t translated;
    };
    const Case cases[] = {
        {0, 1}, {1, 1}, {250, 1},                                       // success in any form
        {static_cast<int32_t>(0xA0070000u | 1460), 0},                  // time-out
        {static_cast<int32_t>(0x80000000u | 120), -301},                // not implemented, other high bits
        {static_cast<int32_t>(0xA0070000u | 1543), -111}, {static_cast<int32_t>(0xA0070000u | 1544), -112},
        {static_cast<int32_t>(0xA0070000u | 1545), -113}, {static_cast<int32_t>(0xFFFFC000u | 1546), -114},
        {static_cast<int32_t>(0xA0070000u | 1026), -1026},              // other reasons: minus the reason
        {static_cast<int32_t>(0x80000000u), -1},                        // a failure without reason
    };
    for (const Case& c : cases) EXPECT_EQ(s.FormatSdkError(c.raw), c.translated) << std::hex << c.raw;
}

TEST_F(SetModeTest, RealFailuresTranslateToTheirHt420Numbers) {
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ctl.SetFinger(HALVARD_SIM_NO_FINGER);
    const int32_t timedOut = s.Capture(features, length, 20);
    EXPECT_LT(timedOut, 0);
    EXPECT_EQ(s.FormatSdkError(timedOut), 0);

    int32_t dummy = 0;
    const int32_t unknown = s.SetMode(4242, &dummy, nullptr);
    EXPECT_LT(unknown, 0);
    EXPECT_EQ(ReasonOf(unknown), 120);
    EXPECT_EQ(s.FormatSdkError(unknown), -301);

    EXPECT_EQ(s.FormatSdkError(s.SensorOpen()), 1);
}

TEST_F(SetModeTest, VersionWordDependsOnModelAndImageSizeDoesNot) {
    ASSERT_GE(s.SelectModel(603), 0);
    uint16_t v603 = 0, v801 = 0;
    int32_t one = 1;
    EXPECT_GE(s.SetMode(666, &one, &v603), 0);
    const auto size603 = s.ImageSize();
    ASSERT_GE(s.SelectModel(801), 0);
    EXPECT_GE(s.SetMode(666, &one, &v801), 0);
    const auto size801 = s.ImageSize();
    EXPECT_NE(v603, v801);
    EXPECT_GT(v603 & 0xFF, 0);  // a major number
    EXPECT_EQ(size603, size801);
    EXPECT_EQ(size603.first, 254);
    EXPECT_EQ(size603.second, 356);
    int32_t model = 700;
    EXPECT_LT(s.SetMode(999, &one, &model), 0);
}

TEST_F(SetModeTest, AttunementTableIsFilledWithPointerSizedWords) {
    HalvardAttunementTable table = {sizeof(HalvardAttunementTable), 1, 0, 0, 0};
    int32_t one = 1;
    EXPECT_GE(s.SetMode(0, &one, table), 0);
    EXPECT_EQ(table[0], sizeof(HalvardAttunementTable));
    EXPECT_GE(table[1], 1u);
    EXPECT_NE(table[3], 0u);
    EXPECT_NE(table[4], 0u);

    // A caller with the 32-bit layout (size 20) gets the size it needs and
    // nothing written past its first word.
    uintptr_t small[5] = {20, 0, 0xAAAA, 0xBBBB, 0xCCCC};
    EXPECT_LT(s.SetMode(0, &one, small), 0);
    EXPECT_EQ(small[0], sizeof(HalvardAttunementTable));
    EXPECT_EQ(small[1], 0u);
    EXPECT_EQ(small[2], 0xAAAAu);
}

TEST_F(SetModeTest, TaggedQueriesAnswerThroughFirstPointer) {
    EXPECT_EQ(s.QueryInt(2), 23);
    ctl.SetEnrollType(24);
    EXPECT_EQ(s.QueryInt(2), 24);
    EXPECT_EQ(s.QueryInt(11), 1);
    int32_t mask = 0x10;
    EXPECT_GE(s.SetMode(990, &mask, nullptr), 0);
    mask = 0x40;
    EXPECT_LT(s.SetMode(990, &mask, nullptr), 0);
    EXPECT_LT(s.SetMode(602, nullptr, nullptr), 0);  // null out pointer: refused, no crash
}

TEST_F(SetModeTest, InjectedSetModeFailureHitsOnlyItsCode) {
    ctl.InjectFailure(HSO_QRVHT330SetMode, 11, 31, 1);
    int32_t count = 0;
    EXPECT_EQ(s.SetMode(11, &count, nullptr), 0);  // code 11 fails with a zero result
    EXPECT_EQ(s.ImageSize().first, 254);
    EXPECT_NE(s.SetMode(11, &count, nullptr), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(SetModeTest, FailureWithoutCodeLeavesTheTranslationAlone) {
    const int32_t pbaOff = static_cast<int32_t>(0xA0070000u | 1026);
    ctl.InjectFailure(HSO_QRVHT330SetMode, HALVARD_SIM_ANY_CODE, 31, 1);
    EXPECT_EQ(s.FormatSdkError(pbaOff), -1026);  // translated, the failure not taken
    EXPECT_EQ(s.FormatSdkError(pbaOff), -1026);
    uint16_t version = 0;
    int32_t one = 1;
    const int32_t failed = s.SetMode(666, &one, &version);  // the next control call takes it
    EXPECT_EQ(ReasonOf(failed), 31);
    EXPECT_EQ(s.FormatSdkError(failed), -31);
    EXPECT_EQ(s.SetMode(666, &one, &version), 1);  // used up

    // Until cleared: every control code fails, the translation still works.
    ctl.InjectFailure(HSO_QRVHT330SetMode, HALVARD_SIM_ANY_CODE, 87, 0);
    EXPECT_EQ(ReasonOf(s.SetMode(666, &one, &version)), 87);
    EXPECT_EQ(ReasonOf(s.SelectModel(801)), 87);  // code 999 for another purpose
    EXPECT_EQ(s.FormatSdkError(pbaOff), -1026);
    EXPECT_EQ(s.FormatSdkError(0), 1);
}

TEST_F(SetModeTest, FailureNamingCode999HitsTheTranslation) {
    ctl.InjectFailure(HSO_QRVHT330SetMode, 999, 31, 1);
    int32_t selector = 801;
    int32_t value = static_cast<int32_t>(0xA0070000u | 1026);
    const int32_t r = s.SetMode(999, &selector, &value);
    EXPECT_EQ(ReasonOf(r), 31);
    EXPECT_EQ(value, static_cast<int32_t>(0xA0070000u | 1026));  // left as it was
    EXPECT_EQ(s.FormatSdkError(value), -1026);
}

TEST_F(SetModeTest, LastFailureCodeIsPerThread) {
    EXPECT_EQ(s.PbaGetStatus(), 0);  // the store starts switched off
    const int32_t mine = s.m.LastError();
    EXPECT_LT(mine, 0);
    EXPECT_EQ(ReasonOf(mine), 1026);
    int32_t other = -1;
    std::thread([&] {
        uint8_t count = 0;
        EXPECT_EQ(s.PbaGetFingerCount(&count), 1);
        other = s.m.LastError();
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(s.m.LastError(), mine);
}

}  // namespace
}  // namespace halvard::sim::test
