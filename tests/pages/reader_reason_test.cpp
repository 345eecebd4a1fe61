// The module's reason for a failure on the page: right after the failure line
// a command writes, the line "  reader: <text>" when the module gave a text,
// nothing when it gave none.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pages/reason_line.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::FakeSensorLibrary;
using testing_support::PageFixture;

// Most scripts fail with this code; most pages show it as hex with signed decimal, while the HT420
// page shows the decimal alone.
const int32_t kNoDevice = halvard_failure_code(HSR_NoDevice);  // shown 0xA007048F(-1167), HT420 -1167

// The scripts fail with this text, set for the calling thread during the call
// as a module does; the fake forgets it at the thread's next call. So a page
// that read it on another thread, or after translating the code, shows none.
std::string g_text;
// With an empty g_text nothing is set, which is how each case's "without a text" run gets no
// reason line.
void SayWhy() {
    if (!g_text.empty()) FakeSensorLibrary::SetLastErrorText(g_text);
}
// Sets the text before returning, so the text is present during the call that fails.
int32_t FailNoDevice() {
    SayWhy();
    return kNoDevice;
}
// The byte-returning calls fail with a byte, and the full code is left as the last error for the
// page to read.
uint8_t FailByte(const std::string&, const std::vector<intptr_t>&) {
    FakeSensorLibrary::SetLastError(kNoDevice);
    SayWhy();
    return HSB_NoDevice;
}
// A control code that answers "refused" (0) with the text.
std::function<std::optional<int32_t>(int32_t, void*, void*)> RefuseCode(int32_t refused) {
    // Only the named control code is refused; any other code returns nullopt and falls through to
    // the fake's default.
    return [refused](int32_t code, void*, void*) -> std::optional<int32_t> {
        if (code != refused) return std::nullopt;
        SayWhy();
        return 0;
    };
}

// One stored record, so that Identify gets as far as the library.
void WriteOneRecord() {
    // The stream is a temporary, so the 512 bytes are flushed and the file closed at the end of
    // this statement.
    std::ofstream("QRV.bin", std::ios::binary) << std::string(512, '\x01');
}

using Step = std::function<void(PageFixture&)>;

// Opens the page, empties its log and presses the button; waits for a loop it started.
Step Press(int id) {
    // Clearing IDC_OUTPUT after Open leaves only the pressed command's output in the log; the
    // assertion fails the case if a started loop never ends.
    return [id](PageFixture& f) {
        f.Open();
        f.page->Wnd().SetDlgItemText(IDC_OUTPUT, "");
        f.Click(id);
        ASSERT_TRUE(f.WaitForLoop());
    };
}
// Used for the set-up failures, where opening the page is itself the action.
const Step kOpenOnly = [](PageFixture& f) { f.Open(); };

struct Case {
    const char* what;
    PageKind kind;
    Step arrange;  // scripts the failure, before the page opens
    Step act;
    // The whole log, with "{R}" where the reason line goes and "{NR}" where a
    // failure line without line end is followed by the reason on a line of its own.
    std::string log;
};

// With an empty text both markers vanish, so a failure line without a line end stays open.
// Otherwise "{NR}" first ends that line: "X{NR}" with "t" becomes "X\r\n  reader: t\r\n". Each
// search resumes after the inserted text, so it never rescans a replacement.
std::string Expand(std::string log, const std::string& text) {
    const std::string reason = text.empty() ? "" : "  reader: " + text + "\r\n";
    for (const auto& [marker, by] : {std::pair<std::string, std::string>{"{NR}", text.empty() ? "" : "\r\n" + reason},
                                     std::pair<std::string, std::string>{"{R}", reason}}) {
        for (auto at = log.find(marker); at != std::string::npos; at = log.find(marker, at + by.size()))
            log.replace(at, marker.size(), by);
    }
    return log;
}

// Shorthands for the three page kinds, and the size line that GetImage logs before it captures.
std::vector<Case> Cases() {
    const PageKind kv = PageKind::KV560, ht = PageKind::HT420, at = PageKind::Attunement;
    const std::string size = "Image Width = 8, Image Height = 6\r\n";
    return {
        {"page set-up: the open", kv, [](PageFixture& f) { f.fake.sensorOpen = FailNoDevice; }, kOpenOnly,
         "SDK Version = 1 . 2\r\nCorvane Technology Inc.\r\nKV560 Sensor is not found !!! ErrorCode= 0xA007048F(-1167){NR}"},
        {"page set-up: the open, HT420", ht, [](PageFixture& f) { f.fake.sensorOpen = FailNoDevice; }, kOpenOnly,
         "SDK Version = 1 . 2\r\nCorvane Technology Inc.\r\nQRV-HT420U Sensor is not found !!! ErrorCode= -1167{NR}"},
        {"GetImage: a failed capture (worker thread)", kv,
         [](PageFixture& f) { f.fake.captureImage = [](auto...) { return FailNoDevice(); }; }, Press(IDC_GETIMAGE),
         size + "GetImage Error !!! ErrorCode= 0xA007048F(-1167), iter= 0\r\n{R}"},
        {"GetImage: a capture that timed out, HT420", ht,
         [](PageFixture& f) {
             // The capture times out with the text set, and the HT420 translation call turns the
             // code into 0. The page then logs "over time" instead of a code, and the reason line
             // still follows.
             f.fake.captureImage = [](auto...) {
                 SayWhy();
                 return halvard_failure_code(HSR_Timeout);
             };
             f.fake.setMode = [](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
                 if (code != HSM_ModelOrTranslate || *static_cast<int32_t*>(p1) != HSX_TranslateHt420) return std::nullopt;
                 auto* result = static_cast<int32_t*>(p2);
                 *result = halvard_translate_ht420(*result);  // a time-out translates to 0
                 return 0;
             };
         },
         Press(IDC_GETIMAGE), size + "over time, iter= 0\r\n{R}"},
        {"GetImage3: a failed capture", at,
         [](PageFixture& f) { f.fake.captureImage = [](auto...) { return FailNoDevice(); }; }, Press(IDC_L_GETIMAGE3),
         "EnrollType = 23\r\nGetImage Error !!! ErrorCode= 0xA007048F(-1167)\r\n{R}"},
        {"GetImage3: a refused template", kv,
         [](PageFixture& f) {
             // Only the first template call fails, with the text set; the later calls succeed with
             // 400 bytes. The log therefore shows the refusal, its reason, and then the retry's
             // success.
             f.fake.createEnrollTemplate = [&fake = f.fake](uint8_t* const*, uint8_t* features, int32_t* length) {
                 if (fake.CallsNamed("CreateEnrollTemplate").size() > 1) {
                     *length = 400;
                     std::fill_n(features, 400, uint8_t{0xE7});
                     return 0;
                 }
                 SayWhy();
                 return halvard_failure_code(HSR_EnrollThirdOdd);
             };
         },
         Press(IDC_GETIMAGE3),
         "EnrollType = 23\r\nNormal state\r\nNormal state\r\nNormal state\r\nEnrollType= 23, Ret= 0xA007060A(-1546)\r\n{R}"
         "Normal state\r\nEnrollType= 23, Ret= 0x00000000(1)\r\nMinutia Value = 42\r\n"},
        {"Identify: the library does not begin", kv,
         [](PageFixture& f) {
             WriteOneRecord();
             f.fake.identifyBegin = [](const uint8_t*) { return FailNoDevice(); };
         },
         Press(IDC_IDENTIFY), "Identify1 Error !!! \n{R}"},
        {"Exist", kv, [](PageFixture& f) { f.fake.devicePresent = FailNoDevice; }, Press(IDC_EXIST),
         "Device is NOT found. ErrorCode= 0xA007048F(-1167)\r\n{R}"},
        {"StartQRV: open and re-open", kv,
         [](PageFixture& f) {
             // The set-up open succeeds and every later open fails, so both StartQRV's open and
             // its re-open log an unterminated failure, each with its own reason.
             f.fake.sensorOpen = [&fake = f.fake] { return fake.CallsNamed("SensorOpen").size() > 1 ? FailNoDevice() : 0; };
         },
         Press(IDC_STARTQRV),
         "Sorrel Technology Inc.\r\nKV560 Sensor is not found !!! ErrorCode= 0xA007048F(-1167){NR}Total device count = 1\r\n"
         "Setected Device No= 0\r\nOpen KV560 Sensor failed !!! ErrorCode= 0xA007048F(-1167){NR} "},
        {"StartQRV: the device count, HT420", ht, [](PageFixture& f) { f.fake.setMode = RefuseCode(HSM_DeviceCount); },
         Press(IDC_STARTQRV), "Sorrel Technology Inc.\r\nQRVHT330SetMode() Command Fail!{NR} "},
        {"StartQRV: selecting the device", at, [](PageFixture& f) { f.fake.setMode = RefuseCode(HSM_SelectDevice); },
         Press(IDC_L_STARTQRV),
         "Sorrel Technology Inc.\r\nTotal device count = 1\r\nSetected Device No= 0\r\nQRVHT330SetMode() Command Fail!{NR} "},
        {"LEDBlink in the library", kv, [](PageFixture& f) { f.fake.byteCall = FailByte; }, Press(IDC_LED_BLINK),
         "LED:Error Code:  0xA007048F(-1167)\r\n{R}"},
        {"IsLEDEnable: not implemented", kv,
         [](PageFixture& f) {
             // This code gets extra words after it in the log, and the reason line still follows.
             f.fake.isLedEnable = [](int32_t*) {
                 SayWhy();
                 return halvard_failure_code(HSR_NotImplemented);
             };
         },
         Press(IDC_IS_LED_ENABLE), "LED:Error Code:  0xA0070078(-120) the function is not implemented\r\n{R}"},
        {"IsLEDEnable: another failure, HT420", ht,
         [](PageFixture& f) { f.fake.isLedEnable = [](int32_t*) { return FailNoDevice(); }; }, Press(IDC_IS_LED_ENABLE),
         "LED:Error Code:  -1167\r\n{R}"},
        {"PBA Format, HT420", ht, [](PageFixture& f) { f.fake.byteCall = FailByte; }, Press(IDC_FORMAT),
         "PBA:Error Code:  -5\r\n{R}"},
        {"PBA StorePW", kv, [](PageFixture& f) { f.fake.byteCall = FailByte; }, Press(IDC_STORE_PW),
         "Store Password Fail, Return 0xA007048F(-1167)\r\n{R}"},
        {"PBA_Status", at, [](PageFixture& f) { f.fake.byteCall = FailByte; }, Press(IDC_PBA_STATUS),
         "PBA:Error Code:  0xA007048F(-1167)\r\n{R}"},
        {"LogonTest", kv, [](PageFixture& f) { f.fake.pbaLogonTest = [](int32_t) { return FailNoDevice(); }; },
         Press(IDC_LOGON_TEST), "PBA Test1: Logon Test Issue Fail: 0xA007048F(-1167)\r\n{R}"},
        {"Start Navigation", kv, [](PageFixture& f) { f.fake.navigationStart = FailNoDevice; },
         Press(IDC_START_NAVIGATION), "Start Navigation Fail !!!, ErrorCode= 0xA007048F(-1167)\r\n{R}"},
        {"Start Navigation, HT420 (raw result)", ht, [](PageFixture& f) { f.fake.navigationStart = FailNoDevice; },
         Press(IDC_START_NAVIGATION), "Start Navigation Fail\r\n{R}"},
        {"Start Touch Navigation, HT420", ht, [](PageFixture& f) { f.fake.navigationStart = FailNoDevice; },
         Press(IDC_START_TOUCH_NAVIGATION), "Navigation Fail\r\n{R}"},
        {"Terminate Navigation", kv, [](PageFixture& f) { f.fake.navigationStop = FailNoDevice; },
         Press(IDC_TERMINATE_NAVIGATION), "Terminate Navigation Fail !!!, ErrorCode= 0xA007048F(-1167)\r\n{R}"},
    };
}

// Each case runs twice, once with a text and once with an empty text, and both runs must match the
// same template after Expand.
TEST(ReaderReason, EveryFailureLineIsFollowedByTheModulesTextWhenItHasOne) {
    for (const std::string text : {"transfer timed out", ""}) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + (text.empty() ? ", without a text" : ", with a text"));
            g_text = text;
            PageFixture f(c.kind);
            // Arrange must come before act, because act opens the page and the scripts have to be
            // in place by then.
            c.arrange(f);
            c.act(f);
            EXPECT_EQ(f.Log(), Expand(c.log, text));
        }
    }
    // Cleared so that later tests start with no text.
    g_text.clear();
}

// The box shows the failure text unchanged, while the reason appears only in the log.
TEST(ReaderReason, MessageBoxesKeepTheirTextAndTheReasonGoesToTheLogOnly) {
    g_text = "permission denied";
    PageFixture f(PageKind::KV560);
    f.fake.sensorOpen = FailNoDevice;
    f.Open();
    // Cleared right after the open, since the text is needed only while the failing call runs.
    g_text.clear();
    ASSERT_EQ(f.boxes.boxes.size(), 1u);
    EXPECT_EQ(f.boxes.boxes[0].text, "KV560 Sensor is not found !!! ErrorCode= 0xA007048F(-1167)");
    EXPECT_NE(f.Log().find("  reader: permission denied\r\n"), std::string::npos);
}

// Curly quotes become straight ones, CRLF and the tab merge into one space, the ellipsis becomes
// "...", é becomes byte 0xE9, and the final newline is dropped.
TEST(ReaderReason, AnUntidyTextBecomesOneLineOfLatin1) {
    g_text = "\xE2\x80\x9C" "USB\xE2\x80\x9D error:\r\n\ttransfer timed out\xE2\x80\xA6 caf\xC3\xA9\n";
    PageFixture f(PageKind::KV560);
    f.fake.devicePresent = FailNoDevice;
    Press(IDC_EXIST)(f);
    g_text.clear();
    EXPECT_EQ(f.Log(), "Device is NOT found. ErrorCode= 0xA007048F(-1167)\r\n  reader: \"USB\" error: transfer timed out... caf\xE9\r\n");
}

TEST(ReasonLine, MakesTheModulesUtf8OneLineOfLatin1) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"plain", "transfer timed out", "transfer timed out"},
        {"line breaks, tabs and controls", "  line one\r\n\tline\x01two\x7f\n", "line one line two"},
        {"Latin-1 letters", "caf\xC3\xA9 \xC3\x9F", "caf\xE9 \xDF"},
        {"C1 controls and wide spaces", "a\xC2\x85" "b\xE2\x80\xA8" "c\xE3\x80\x80" "d", "a b c d"},
        {"typographic stand-ins", "\xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99 \xE2\x80\x94 \xE2\x80\x9Cx\xE2\x80\x9D\xE2\x80\xA6",
         "'it's' - \"x\"..."},
        {"outside Latin-1", "\xD0\x9F\xD1\x80 \xE6\x97\xA5 \xF0\x9F\x98\x80", "?? ? ?"},
        {"invisible characters", "\xEF\xBB\xBFno\xE2\x80\x8B" "bom", "nobom"},
        {"not UTF-8: read as Latin-1", "caf\xE9 \x80x", "caf\xE9 x"},
        {"a character cut off at the end", "abc \xE2\x80", "abc"},
        {"a broken sequence", "a\xE2(b", "a\xE2(b"},
        {"nothing but blanks", " \r\n\t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pages::OneLatin1Line(c.utf8), c.latin1);
    }
    // A text that trims to nothing produces no reason line at all.
    EXPECT_EQ(pages::ReasonLine("transfer timed out"), "  reader: transfer timed out\r\n");
    EXPECT_EQ(pages::ReasonLine(" \n"), "");
}

}  // namespace
