// PBA_Status and LogonTest: the two commands each page judges its own way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/pba/pba_page.h"

namespace {

using pages::PageKind;
using pba_test::Arg;
using pba_test::Args;
using pba_test::PbaPage;

// One PBA_Status case: what the library writes as solution type, the status byte and last-error it
// returns, and the expected log and box.
struct StatusCase {
    const char* name;
    PageKind kind;
    std::optional<int32_t> solutionType;  // none: the library does not write it
    uint8_t status;
    uint32_t lastError;
    std::string log;
    std::string box;  // empty: none
};

const std::string kFault = "PBA Get PBA Status Fault";

class PbaStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PbaStatus, LogsSolutionAndState) {
    const StatusCase& c = GetParam();
    PbaPage page(c.kind);
    // The solution type is written through argument 0 only when the case has one, so an unwritten
    // type leaves the page's own value.
    page.Script("PbaGetSolutionType", [&c](const Args& args) -> uint8_t {
        if (c.solutionType) *Arg<int32_t>(args, 0) = *c.solutionType;
        return 0;  // its own result is not looked at
    });
    page.Script("PbaGetStatus", [&c](const Args&) {
        testing_support::FakeSensorLibrary::SetLastError(static_cast<int32_t>(c.lastError));
        return c.status;
    });
    EXPECT_EQ(page.Run(IDC_PBA_STATUS), c.log);
    // Both calls are made, in this order, whatever the solution type or status turns out to be.
    EXPECT_EQ(page.PbaCalls(), (std::vector<std::string>{"PbaGetSolutionType(ptr)", "PbaGetStatus()"}));
    EXPECT_EQ(page.f.boxes.Texts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
}

// On the KV560 and Attunement pages status 1 is enabled. A failing byte reads as disabled when the
// last-error's reason is 1026, with or without high bits; otherwise the code and fault box follow.
// HT420 ignores last-error: 1 enabled, 0 disabled, any other byte fails signed (0xFE gives -2).
// Types 3 and unwritten add no solution line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PbaStatus,
    ::testing::Values(
        StatusCase{"FlashType", PageKind::KV560, 1, 1, 0, "PBA solution: flash type \r\nPBA is Enable \r\n", ""},
        StatusCase{"BiosType", PageKind::KV560, 2, 1, 0, "PBA solution: BIOS type \r\nPBA is Enable \r\n", ""},
        StatusCase{"SimpleBiosType", PageKind::HT420, 4, 1, 0,
                   "PBA solution: Simple BIOS type \r\nPBA is Enable \r\n", ""},
        StatusCase{"TypeThreeHasNoText", PageKind::KV560, 3, 1, 0, "PBA is Enable \r\n", ""},
        StatusCase{"TypeNotWritten", PageKind::Attunement, std::nullopt, 1, 0, "PBA is Enable \r\n", ""},
        StatusCase{"Reason1026IsDisabled", PageKind::KV560, 1, 0, 1026,
                   "PBA solution: flash type \r\nPBA is Disable \r\n", ""},
        StatusCase{"Reason1026WithHighBitsIsDisabled", PageKind::KV560, 3, 0, 0x80004402u, "PBA is Disable \r\n", ""},
        StatusCase{"AttunementReason1026IsDisabled", PageKind::Attunement, 3, 0xFE, 0x80000402u,
                   "PBA is Disable \r\n", ""},
        StatusCase{"Reason1027Fails", PageKind::KV560, 3, 0, 1027, "PBA:Error Code:  0x00000403(1)\r\n", kFault},
        StatusCase{"NegativeLastErrorFails", PageKind::Attunement, 3, 0, 0x80000407u,
                   "PBA:Error Code:  0x80000407(-1031)\r\n", kFault},
        StatusCase{"Ht420ZeroIsDisabled", PageKind::HT420, 2, 0, 1027,
                   "PBA solution: BIOS type \r\nPBA is Disable \r\n", ""},
        StatusCase{"Ht420IgnoresLastError", PageKind::HT420, 3, 1, 0x80000407u, "PBA is Enable \r\n", ""},
        StatusCase{"Ht420OtherBytesFailSigned", PageKind::HT420, 3, 0xFE, 1026, "PBA:Error Code:  -2\r\n", kFault},
        StatusCase{"Ht420TwoFails", PageKind::HT420, 3, 2, 0, "PBA:Error Code:  2\r\n", kFault}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(PbaLogonTest, KV560PagesJudgeTheSign) {
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement}) {
        PbaPage page(kind);
        int32_t result = 0;
        // The logon test returns an int32_t, so it has its own hook on the fake instead of a byte
        // script.
        page.f.fake.pbaLogonTest = [&](int32_t) { return result; };
        EXPECT_EQ(page.Run(IDC_LOGON_TEST), "PBA Test1: Logon Test Issue Finish \r\n");
        EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{"PbaLogonTest(0)"});
        // Zero and positive results both log Finish; only the negative one fails, with the value
        // and its translation.
        result = 5;
        EXPECT_EQ(page.Run(IDC_LOGON_TEST), "PBA Test1: Logon Test Issue Finish \r\n");
        result = static_cast<int32_t>(0x80000402u);
        EXPECT_EQ(page.Run(IDC_LOGON_TEST), "PBA Test1: Logon Test Issue Fail: 0x80000402(-1026)\r\n");
        EXPECT_TRUE(page.f.boxes.boxes.empty());
    }
}

TEST(PbaLogonTest, Ht420IgnoresTheResult) {
    PbaPage page(PageKind::HT420);
    // HT420 logs Finish for every result, negative ones included, with no translation call and no
    // box.
    for (const int32_t result : {0, -1, static_cast<int32_t>(0x80000402u), 7}) {
        page.f.fake.pbaLogonTest = [result](int32_t) { return result; };
        EXPECT_EQ(page.Run(IDC_LOGON_TEST), "PBA Test1: Logon Test Issue Finish \r\n");
        EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{"PbaLogonTest(0)"});
        EXPECT_TRUE(page.Translations().empty());
        EXPECT_TRUE(page.f.boxes.boxes.empty());
    }
}

}  // namespace
