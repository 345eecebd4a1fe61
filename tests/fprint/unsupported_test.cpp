// What a libfprint reader cannot do answers "not implemented", and result
// codes translate for the HT420 page as on every sensor module.
#include <array>

#include "fprint_fixture.h"

namespace fprint_test {
namespace {

// Each of the four byte-returning entry points answers 0xFF, the module records a not-implemented
// reason, and its text reads as asserted, all while the sensor is still closed.
TEST_F(FprintTest, PbaNavigationAndLedAnswerNotImplemented) {
    const auto& m = sensor.m;
    // Looks up the untyped pointer by ordinal; each call site casts it to that entry's own
    // function type before calling.
    auto entry = [&](int ordinal) { return m.entries[ordinal]; };
    uint8_t count = 0;
    const uint8_t byteResults[] = {
        reinterpret_cast<HalvardPbaGetStatusFn>(entry(HSO_PbaGetStatus))(),
        reinterpret_cast<HalvardPbaGetFingerCountFn>(entry(HSO_PbaGetFingerCount))(&count),
        reinterpret_cast<HalvardPbaDeleteFingerFn>(entry(HSO_PbaDeleteFinger))(0),
        reinterpret_cast<HalvardLedBlinkFn>(entry(HSO_LedBlink))(2000, 200, 0),
    };
    for (uint8_t r : byteResults) {
        EXPECT_EQ(r, 0xFF);
        EXPECT_EQ(ReasonOf(m.last_error()), kNotImplemented);
    }
    std::array<char, 64> text{};
    m.last_error_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_STREQ(text.data(), "libfprint readers cannot do this");
    // Opening succeeds here, so the error text checked next belongs to this call rather than to
    // the refused calls above.
    EXPECT_EQ(sensor.SensorOpen(), 1);
    EXPECT_EQ(m.last_error_text(nullptr, 0), 0);  // a call that succeeds leaves nothing to add
    int32_t enabled = 7;
    const int32_t intResults[] = {
        reinterpret_cast<HalvardNavigationStartFn>(entry(HSO_NavigationStart))(),
        reinterpret_cast<HalvardNavigationStopFn>(entry(HSO_NavigationStop))(),
        reinterpret_cast<HalvardPbaLogonTestFn>(entry(HSO_PbaLogonTest))(0),
        reinterpret_cast<HalvardIsLEDEnableFn>(entry(HSO_IsLEDEnable))(&enabled),
    };
    // The int-returning entries answer with a negative code whose reason is not-implemented, and
    // FormatSdkError turns every one of them into -301 for the HT420 page.
    for (int32_t r : intResults) {
        EXPECT_LT(r, 0);
        EXPECT_EQ(ReasonOf(r), kNotImplemented);
        EXPECT_EQ(sensor.FormatSdkError(r), -301);
    }
    // The Attunement table stays untouched, so a page binds no learning functions.
    int32_t one = 1;
    // The first slot holds the table's own size and the rest start at zero, so any write by
    // SetMode would show in the slots checked below.
    HalvardAttunementTable table{sizeof(HalvardAttunementTable), 0, 0, 0, 0};
    EXPECT_EQ(ReasonOf(sensor.SetMode(HSM_AttunementTable, &one, table)), kNotImplemented);
    EXPECT_EQ(table[1], 0u);
    EXPECT_EQ(table[3], 0u);
    int32_t mask = 0x10;
    EXPECT_EQ(ReasonOf(sensor.SetMode(HSM_LedMask, &mask, nullptr)), kNotImplemented);
}

TEST_F(FprintTest, ControlCodesAnswerAsOnEverySensor) {
    EXPECT_EQ(sensor.QueryInt(HSM_EnrollType), HSE_ThreeCaptures);  // three captures that must agree
    int32_t one = 1, model = 801;
    // Model 801 is accepted; 42 is rejected as an invalid parameter.
    EXPECT_EQ(sensor.SetMode(HSM_ModelOrTranslate, &one, &model), 1);
    model = 42;
    EXPECT_EQ(ReasonOf(sensor.SetMode(HSM_ModelOrTranslate, &one, &model)), HSR_InvalidParameter);
    uint16_t version = 0;
    // The version is packed as high byte 94 and low byte 1, so a value of 24065 passes.
    EXPECT_EQ(sensor.SetMode(HSM_Version, &one, &version), 1);
    EXPECT_EQ(version & 0xFF, 1);  // libfprint 1.94
    EXPECT_EQ(version >> 8, 94);
    struct Translation {
        int32_t raw, ht420;
    };
    // Non-negative results such as 0 and 5 both become 1, and an unmatched -1 becomes -16383; the
    // raw code is printed when a check fails.
    for (const Translation t : {Translation{0, 1}, Translation{5, 1}, Translation{halvard_failure_code(HSR_Timeout), HT4_Timeout},
                                Translation{halvard_failure_code(HSR_NoDevice), -HSR_NoDevice},
                                Translation{halvard_failure_code(HSR_EnrollSecondOdd), HT4_EnrollSecondOdd}, Translation{-1, -16383}})
        EXPECT_EQ(sensor.FormatSdkError(t.raw), t.ht420) << t.raw;
}

}  // namespace
}  // namespace fprint_test
