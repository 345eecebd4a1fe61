// LED on and off, the library's blink, the LED function query and the LED
// selection, on each page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::FakeSensorLibrary;
using testing_support::PageFixture;

// The page kinds every test here can cover; tests that leave out HT420 list their pages inline.
constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};

// Returns only the text this click adds to the log, by remembering the log's length before it. An
// empty result means the click wrote nothing.
std::string LogOfClick(PageFixture& f, int id) {
    const std::size_t before = f.Log().size();
    f.Click(id);
    return f.Log().substr(before);
}

TEST(LedSwitch, OnAndOffSetTheLedSilentlyOnEveryPage) {
    for (PageKind kind : kAllPages) {
        PageFixture f(kind);
        f.Open();
        // Clearing after Open drops the calls made while opening, so the expected list holds just
        // the two LedSet calls, in click order.
        f.fake.ClearCalls();
        EXPECT_EQ(LogOfClick(f, IDC_LED_ON), "");
        EXPECT_EQ(LogOfClick(f, IDC_LED_OFF), "");
        EXPECT_EQ(f.fake.Calls(), (std::vector<std::string>{"LedSet(1)", "LedSet(0)"})) << int(kind);
    }
}

TEST(LedBlink, PassesTheFieldsAndTheCheckBoxToTheLibrary) {
    struct Case {
        std::string period, time;
        bool onAfter;
        std::string call;
    };
    // The last two cases show how the fields are read: empty and non-numeric text both become 0,
    // while " 35" still reads as 35 despite its leading space. The check box maps to the third
    // argument.
    const Case cases[] = {
        {"2000", "200", false, "LedBlink(2000, 200, 0)"},
        {"2000", "200", true, "LedBlink(2000, 200, 1)"},
        {"", "", false, "LedBlink(0, 0, 0)"},
        {"fast", " 35", true, "LedBlink(0, 35, 1)"},
    };
    // HT420 is left out; the simulated-sensor test shows its blink is run by a worker rather than
    // this library call.
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << c.call);
            PageFixture f(kind);
            f.Open();
            f.Type(IDC_BLINK_PERIOD, c.period);
            f.Type(IDC_BLINK_TIME, c.time);
            if (c.onAfter) f.Click(IDC_LED_ON_AFTER_BLINK);
            EXPECT_EQ(LogOfClick(f, IDC_LED_BLINK), "LED Blinking\r\n");
            EXPECT_EQ(f.fake.CallsNamed("LedBlink"), std::vector<std::string>{c.call});
            // A successful blink shows no message box.
            EXPECT_TRUE(f.boxes.boxes.empty());
        }
    }
}

TEST(LedBlink, FailureShowsTheThreadsLastErrorAndABox) {
    PageFixture f(PageKind::KV560);
    f.Open();
    // Every byte-returning library call now returns 0 after setting this thread error, which the
    // page reads back for its failure line.
    f.fake.byteCall = [](const std::string&, auto) -> uint8_t {
        FakeSensorLibrary::SetLastError(int32_t(0x80000078u));
        return 0;
    };
    // The parenthesised -120 is the code's low bits 0x78 = 120, negated.
    EXPECT_EQ(LogOfClick(f, IDC_LED_BLINK), "LED:Error Code:  0x80000078(-120)\r\n");
    EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Operation fail."});
}

TEST(IsLedEnable, ReportsStateOrFailurePerPage) {
    struct Case {
        PageKind kind;
        int32_t result;
        int32_t enabled;
        std::optional<int32_t> translated;  // HT420 translation, default otherwise
        std::string line;
        std::vector<std::string> boxes;
    };
    const std::string notImplementedBox = "IsLEDEnable function is not implemented in this version of SDK";
    // For KV560 and Attunement the reason is the low 14 bits, negated: 0x80000078 and 0xC0004078
    // both keep 0x78 = 120 and read as not implemented, while 0x80000005 keeps 5 and is a plain
    // failure. HT420 prints the translated code instead: -301 means not implemented, -120 and 0
    // are plain failures, and a positive result of 5 still counts as a failure.
    const Case cases[] = {
        {PageKind::KV560, 0, 1, {}, "LED function is enabled\r\n", {}},
        {PageKind::KV560, 0, 0, {}, "LED function is not enabled\r\n", {}},
        {PageKind::KV560, int32_t(0x80000078u), 1, {},
         "LED:Error Code:  0x80000078(-120) the function is not implemented\r\n", {notImplementedBox}},
        {PageKind::Attunement, int32_t(0xC0004078u), 1, {},  // only the low 14 bits give the reason
         "LED:Error Code:  0xC0004078(-120) the function is not implemented\r\n", {notImplementedBox}},
        {PageKind::KV560, int32_t(0x80000005u), 1, {}, "LED:Error Code:  0x80000005(-5)\r\n", {"Operation fail."}},
        {PageKind::HT420, 0, 1, {}, "LED function is enabled\r\n", {}},
        {PageKind::HT420, 0, 0, {}, "LED function is not enabled\r\n", {}},
        {PageKind::HT420, -1, 1, -301, "LED:Error Code:  -301, the function is not implemented\r\n",
         {notImplementedBox}},
        {PageKind::HT420, -1, 1, -120, "LED:Error Code:  -120\r\n", {"Operation fail."}},
        {PageKind::HT420, 5, 1, 0, "LED:Error Code:  0\r\n", {"Operation fail."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.line);
        PageFixture f(c.kind);
        f.Open();
        // Returns -99 if the page did not clear the output before the call, which turns any
        // expected line into a mismatch.
        f.fake.isLedEnable = [r = c.result, e = c.enabled](int32_t* enabled) {
            if (*enabled != 0) return int32_t(-99);  // the page must preset 0
            *enabled = e;
            return r;
        };
        // Only HT420 cases set a translation. The hook answers control code 999 only when p1
        // points to 801, and writes the chosen code through p2.
        if (c.translated) {
            f.fake.setMode = [t = *c.translated](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
                if (code != 999 || *static_cast<int32_t*>(p1) != 801) return std::nullopt;
                *static_cast<int32_t*>(p2) = t;
                return 0;
            };
        }
        EXPECT_EQ(LogOfClick(f, IDC_IS_LED_ENABLE), c.line);
        EXPECT_EQ(f.boxes.Texts(), c.boxes);
    }
}

TEST(LedSelection, SendsTheMaskOfTheChosenItem) {
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement}) {
        PageFixture f(kind);
        f.Open();
        f.fake.ClearCalls();
        // Items 1, 0 and 2 are expected to send 16, 48 and 32, in that order.
        f.page->Wnd().UserSelect(IDC_LED_SELECT, 1);
        f.page->Wnd().UserSelect(IDC_LED_SELECT, 0);
        f.page->Wnd().UserSelect(IDC_LED_SELECT, 2);
        const std::vector<std::string> masks{"QRVHT330SetMode(990, 16, \"VEdari\")",
                                             "QRVHT330SetMode(990, 48, \"VEdari\")",
                                             "QRVHT330SetMode(990, 32, \"VEdari\")"};
        EXPECT_EQ(f.fake.Calls(), masks) << int(kind);
        // The selection adds nothing about the mode call to the log.
        EXPECT_EQ(f.Log().find("990"), std::string::npos);
    }
}

TEST(LedSelection, NoSelectionSelectsAndSendsTheFirstItem) {
    PageFixture f(PageKind::KV560);
    f.Open();
    // A freshly opened page has no item chosen.
    ASSERT_EQ(f.page->Wnd().GetCurSel(IDC_LED_SELECT), -1);
    f.fake.ClearCalls();
    // A SelChange with nothing chosen makes the page choose item 0 and send its value, 48.
    f.page->OnCommand(IDC_LED_SELECT, platform::Notification::SelChange);
    EXPECT_EQ(f.page->Wnd().GetCurSel(IDC_LED_SELECT), 0);
    EXPECT_EQ(f.fake.Calls(), std::vector<std::string>{"QRVHT330SetMode(990, 48, \"VEdari\")"});
}

TEST(LedSelection, HT420PageHasNoSelectionHandler) {
    PageFixture f(PageKind::HT420);
    f.Open();
    f.fake.ClearCalls();
    // On HT420 the same notification reaches no handler, so no library call follows.
    f.page->OnCommand(IDC_LED_SELECT, platform::Notification::SelChange);
    EXPECT_TRUE(f.fake.Calls().empty());
}

}  // namespace
