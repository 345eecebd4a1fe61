// Every PBA command on every page where it can be reached: the call it makes,
// its success text, its error line in the page's convention and its fault box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pba/pba_page.h"

namespace {

using pages::PageKind;
using pba_test::Arg;
using pba_test::Args;
using pba_test::PbaPage;
using pba_test::Repeat;

// One PBA command's expectations, used as they stand on every page kind that shows the command.
struct CommandCase {
    std::string name;
    int button;
    std::string entryPoint;
    std::string expectedCall;  // with the FingerID field at 300 (finger id 44)
    int outByteArg;            // index of an out-byte pointer the success script fills with 7; -1 none
    std::string successLog;
    std::string errorPrefix;
    std::string afterErrorLine;  // lines the command appends after its error line
    std::string faultBox;        // empty: none
    // When true the command gets no KV560 row in Rows.
    bool hiddenOnKv560;
};

// The error prefix most commands use; the failure log is this prefix, the page's code and CRLF.
const std::string kDefault = "PBA:Error Code:  ";
// GetPW's success text for an all-zero password: 32 bytes at five per line give six full lines (30
// bytes) and a seventh with the last two, which has no trailing space.
const std::string kZeroPasswordLines =
    Repeat("Get Password  ID : 0 0 0 0 0 \r\n", 6) + "Get Password  ID : 0 0\r\n";

// The finger id field is 300, whose low byte 44 appears in the expected calls; pointer arguments
// show as "ptr".
std::vector<CommandCase> Commands() {
    return {
        {"Format", IDC_FORMAT, "PbaFormat", "PbaFormat()", -1, "Format Success\r\n", kDefault, "",
         "PBA Format Error", false},
        {"PbaEnable", IDC_PBA_ENABLE, "PbaEnable", "PbaEnable()", -1, "Enable PBA success \r\n", kDefault, "",
         "PBA Command Setup Fault", false},
        {"PbaDisable", IDC_PBA_DISABLE, "PbaDisable", "PbaDisable()", -1, "Disable PBA success \r\n", kDefault, "",
         "PBA Command Setup Fault", false},
        {"StoreFinger", IDC_STORE_FINGER, "PbaStoreFinger", "PbaStoreFinger(ptr, 1, ptr)", 0,
         "Store Finger in ID : 7\r\n", kDefault, "PBA:Error FingerID: 0\r\n", "PBA Store Finger Fault", false},
        {"GetFinger", IDC_GET_FINGER, "PbaReadFinger", "PbaReadFinger(44, ptr, ptr)", -1,
         Repeat("0  ", 16) + "\r\nRead Specific Finger OK \r\n", kDefault, "", "PBA Read Finger Fault", false},
        {"DelFinger", IDC_DEL_FINGER, "PbaDeleteFinger", "PbaDeleteFinger(44)", -1, "Del Specific Finger OK \r\n",
         kDefault, "", "PBA Del Finger Fault", false},
        {"UpdateFin", IDC_UPDATE_FINGER, "PbaUpdateFinger", "PbaUpdateFinger(44, 1, ptr)", -1,
         "UpdateFinger in ID : 44\r\n", kDefault, "", "PBA UpdateFinger Fault", false},
        {"LogonFinger", IDC_LOGON_FINGER, "PbaLogonFinger", "PbaLogonFinger(ptr)", 0, "Logon FingerID is :  7\r\n",
         kDefault, "", "", false},
        {"GetFingerNum", IDC_GET_FINGER_NUM, "PbaGetFingerCount", "PbaGetFingerCount(ptr)", 0,
         "Eff-Finger Number:  7\r\n", kDefault, "", "PBA Get Finger Template", false},
        {"GetFingerTemplateNum", IDC_GET_FINGER_TEMPLATE_NUM, "PbaListFingers", "PbaListFingers(ptr)", -1,
         Repeat(" Finger ID = 255\r\n", 64) + "\r\n", kDefault, "", "", false},
        {"StorePW", IDC_STORE_PW, "PbaStorePassword", "PbaStorePassword(ptr, 1, ptr)", 0,
         "Store Password  ID : 7\r\n", "Store Password Fail, Return ", "", "", false},
        {"UpdatePW", IDC_UPDATE_PW, "PbaUpdatePassword", "PbaUpdatePassword(44, ptr)", -1,
         "UpdatePBAPassword ID : 44\r\n", "UpdatePBAPassword ID Fail, return ", "", "", false},
        {"GetPW", IDC_GET_PW, "PbaGetPassword", "PbaGetPassword(44, ptr)", -1, kZeroPasswordLines,
         "Get Password Fail, Return ", "", "", false},
        {"DelPW", IDC_DEL_PW, "PbaDeletePassword", "PbaDeletePassword(44)", -1, "Del Password Success\r\n",
         "Del Password Fail, Return ", "", "", false},
        {"ListPW", IDC_LIST_PW, "PbaListPasswords", "PbaListPasswords(ptr)", -1,
         Repeat(" Eff. PassW ID = 255\r\n", 10) + "\r\n", kDefault, "", "", false},
        {"GetPWNum", IDC_GET_PW_NUM, "PbaGetPasswordCount", "PbaGetPasswordCount(ptr)", 0,
         "Eff-PassW Number:  7\r\n", kDefault, "", "PBA Get PassWord Number", false},
        {"EnTemplate", IDC_EN_TEMPLATE, "PbaEnableTemplate", "PbaEnableTemplate(44, 1)", -1,
         "Enable PBA Enabletemplate \r\n", kDefault, "", "PBA Command Setup Fault", true},
        {"DisTemplate", IDC_DIS_TEMPLATE, "PbaDisableTemplate", "PbaDisableTemplate(44, 1)", -1,
         "Disable PBA template \r\n", kDefault, "", "PBA Command Setup Fault", true},
        {"GetDisTemplateNum", IDC_GET_DIS_TEMPLATE_NUM, "PbaGetDisabledTemplateCount",
         "PbaGetDisabledTemplateCount(ptr)", 0, "Eff-Finger Number:  7\r\n", kDefault, "", "PBA Get Finger Template",
         true},
    };
}

// One test parameter: a command paired with one page kind.
struct Row {
    CommandCase command;
    PageKind kind;
};

// Supplies the page part of each test name; "?" is returned only for a value outside the three
// kinds.
const char* KindName(PageKind kind) {
    switch (kind) {
        case PageKind::KV560: return "KV560";
        case PageKind::Attunement: return "Attunement";
        case PageKind::HT420: return "HT420";
    }
    return "?";
}

// Crosses every command with the three page kinds and drops the KV560 row of each command marked
// hidden there: 16 commands × 3 + 3 × 2 = 54 rows.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const auto& command : Commands())
        for (PageKind kind : {PageKind::KV560, PageKind::Attunement, PageKind::HT420})
            if (!(command.hiddenOnKv560 && kind == PageKind::KV560)) rows.push_back({command, kind});
    return rows;
}

class PbaCommand : public ::testing::TestWithParam<Row> {
protected:
    PbaCommand() : page(GetParam().kind) {
        // Typed before each test, so commands that take the finger id pass its low byte, 44.
        page.f.Type(IDC_FINGERID, "300");
        page.Enable(IDC_STORE_FINGER);  // as after an Enroll
    }
    const CommandCase& C() const { return GetParam().command; }
    bool Ht420() const { return GetParam().kind == PageKind::HT420; }

    PbaPage page;
};

TEST_P(PbaCommand, SucceedsWithItsTextAndNoBox) {
    // The script writes 7 through the command's out-byte argument when it has one, so the id or
    // count in the success text is what the library left. It returns 1, the only result the pages
    // treat as success.
    page.Script(C().entryPoint, [outArg = C().outByteArg](const Args& args) -> uint8_t {
        if (outArg >= 0) *Arg<uint8_t>(args, static_cast<std::size_t>(outArg)) = 7;
        return 1;
    });
    EXPECT_EQ(page.Run(C().button), C().successLog);
    // Exactly one PBA call is expected, so a command that made any other PBA call would fail here.
    EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{C().expectedCall});
    // A successful command shows no box.
    EXPECT_TRUE(page.f.boxes.boxes.empty());
}

TEST_P(PbaCommand, FailureShowsThePagesCodeThenTheFaultBox) {
    // Result byte 0xFE with last-error 0x80000407 (reason 1031): the KV560
    // pages show the last-error value and its translation, the HT420 page
    // the result byte as a signed number.
    page.Script(C().entryPoint, [](const Args&) -> uint8_t {
        // The fake's last-error is set from inside the script, just before the failing result byte
        // is returned.
        testing_support::FakeSensorLibrary::SetLastError(static_cast<int32_t>(0x80000407u));
        return 0xFE;
    });
    const std::string code = Ht420() ? "-2" : "0x80000407(-1031)";
    // The whole log is compared, so the command may add nothing after its error line except
    // afterErrorLine.
    EXPECT_EQ(page.Run(C().button), C().errorPrefix + code + "\r\n" + C().afterErrorLine);
    EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{C().expectedCall});
    // Translations counts the fake's translation calls: one on the KV560-convention pages, none on
    // HT420.
    EXPECT_EQ(page.Translations().size(), Ht420() ? 0u : 1u);
    if (C().faultBox.empty()) {
        EXPECT_TRUE(page.f.boxes.boxes.empty());
    } else {
        // ASSERT stops the test before the first box is indexed when there is none or more than
        // one.
        ASSERT_EQ(page.f.boxes.boxes.size(), 1u);
        EXPECT_EQ(page.f.boxes.boxes[0].text, C().faultBox);
        // The fault box's caption is the application title.
        EXPECT_EQ(page.f.boxes.boxes[0].caption, pba_test::kAppTitle);
    }
}

TEST_P(PbaCommand, ResultsOtherThanOneFail) {
    // 0 and 2 fail like any other byte but 1; on the HT420 page 0x80 shows -128.
    for (const uint8_t result : {uint8_t{0}, uint8_t{2}, uint8_t{0x80}}) {
        // The script is replaced each round; Run clears the log, calls and boxes first, so each
        // round is judged on its own.
        page.Script(C().entryPoint, [result](const Args&) { return result; });
        const std::string log = page.Run(C().button);
        // The script sets no last-error, and the expected KV560 text is then 0x00000000(1). HT420
        // shows the byte as int8_t: 0 gives "0", 2 gives "2", 0x80 gives "-128".
        const std::string code = Ht420() ? std::to_string(static_cast<int8_t>(result)) : "0x00000000(1)";
        EXPECT_EQ(log, C().errorPrefix + code + "\r\n" + C().afterErrorLine) << int(result);
    }
}

// Each test name joins command and page, as in StoreFinger_HT420, so every row has its own name.
INSTANTIATE_TEST_SUITE_P(AllPages, PbaCommand, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return info.param.command.name + "_" + KindName(info.param.kind);
                         });

}  // namespace
