// How each page judges and shows results.
#include <gtest/gtest.h>

#include "sdk/result_rules.h"
#include "tests/support/fake_sensor_library.h"

namespace {

using sdk::ByteResult;
using sdk::ResultConvention;
using sdk::ResultRules;
using testing_support::FakeSensorLibrary;

TEST(ResultRules, IntegerResults) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    const ResultRules hex(ResultConvention::Signed, library);
    const ResultRules translated(ResultConvention::Translated, library);
    struct Case {
        const ResultRules& rules;
        int32_t result;
        bool ok;
        std::string code;
        int32_t reason;
    };
    // 0xA0000000 | 120 is 0xA0000078, a negative int32.
    const int32_t notImplemented = int32_t(0xA0000000u | 120);
    // Under Signed, a non-negative result succeeds, and a failure is shown as eight hex digits
    // followed by the negated reason, here 0xA0000078(-120) with reason 120. Under Translated, the
    // reason is the library's FormatSdkError value (1 for 0, -120 here), and the code is that
    // number in decimal, shown only on failure.
    for (const Case& c : std::vector<Case>{
             {hex, 0, true, "", 0},
             {hex, 5, true, "", 0},
             {hex, notImplemented, false, "0xA0000078(-120)", 120},
             {translated, 0, true, "", 1},
             {translated, notImplemented, false, "-120", -120},
         }) {
        const auto o = c.rules.Judge(c.result);
        EXPECT_EQ(o.ok, c.ok) << c.result;
        // Succeeded must agree with the ok that Judge reports, in every case.
        EXPECT_EQ(c.rules.Succeeded(c.result), c.ok) << c.result;  // the same rule without the code
        EXPECT_EQ(o.code, c.code) << c.result;
        EXPECT_EQ(o.reason, c.reason) << c.result;
    }
}

TEST(ResultRules, ByteResults) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    const ResultRules hex(ResultConvention::Signed, library);
    const ResultRules translated(ResultConvention::Translated, library);
    // A byte of 1 counts as success whatever the second field holds.
    EXPECT_TRUE(hex.Judge(ByteResult{1, 99, ""}).ok);
    const auto disabled = hex.Judge(ByteResult{0, int32_t(0x80004402u), ""});
    EXPECT_FALSE(disabled.ok);
    // Worked through: 0x4402 masked with 0x3FFF gives 0x0402, which is 1026. The 0x8000 half-word
    // and the 0x4000 bit are dropped, and the code shows the reason negated.
    EXPECT_EQ(disabled.reason, 1026);  // bits above the low 14 do not matter
    EXPECT_EQ(disabled.code, "0x80004402(-1026)");
    // Under Translated the byte is read as a signed 8-bit value: 0xFE is -2, 0xFF is -1, and 2
    // stays 2.
    EXPECT_EQ(translated.Judge(ByteResult{0xFE, 5, ""}).code, "-2");
    EXPECT_EQ(translated.Judge(ByteResult{0xFF, 5, ""}).code, "-1");
    EXPECT_EQ(translated.Judge(ByteResult{2, 5, ""}).code, "2");
}

// The module's words for a failure come with its outcome. The fake, like a
// module, forgets a thread's text at the thread's next call, so a text read
// after the translation of the code would be lost.
TEST(ResultRules, AFailureCarriesTheModulesTextReadBeforeAnyOtherCall) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    // SensorOpen fails after setting the text. byteCall sets both the error code and the text,
    // then returns the byte.
    fake.sensorOpen = [] {
        FakeSensorLibrary::SetLastErrorText("permission denied");
        return halvard_failure_code(HSR_AccessDenied);
    };
    fake.byteCall = [](const std::string&, const std::vector<intptr_t>&) -> uint8_t {
        FakeSensorLibrary::SetLastError(halvard_failure_code(HSR_PbaStoreFull));
        FakeSensorLibrary::SetLastErrorText("the store is full");
        return HSB_StoreFull;
    };
    for (const auto convention : {ResultConvention::Signed, ResultConvention::Translated}) {
        SCOPED_TRACE(static_cast<int>(convention));
        const ResultRules rules(convention, library);
        EXPECT_EQ(rules.Judge(library.SensorOpen()).failureText, "permission denied");
        // CallByte must read the text straight after the call, before a translation call on the
        // same thread makes the fake forget it. Judge must then carry that text unchanged.
        const ByteResult format = sdk::CallByte(library, [&] { return library.PbaFormat(); });
        EXPECT_EQ(format.failureText, "the store is full");
        EXPECT_EQ(rules.Judge(format).failureText, "the store is full");
    }
}

TEST(ResultRules, ASuccessCarriesNoText) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    // A stale text is left over before calls that succeed; Judge must not attach it.
    fake.lastErrorText = "left from an earlier failure";
    for (const auto convention : {ResultConvention::Signed, ResultConvention::Translated}) {
        const ResultRules rules(convention, library);
        EXPECT_EQ(rules.Judge(library.SensorOpen()).failureText, "");
        EXPECT_EQ(rules.Judge(sdk::CallByte(library, [&] { return library.PbaFormat(); })).failureText, "");
    }
}

}  // namespace
