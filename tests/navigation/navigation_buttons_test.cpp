// The three navigation buttons on each page: what they register, what they
// log, and (Attunement page) which buttons they switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::PageFixture;

// Cast from the unsigned bit pattern so the high bit makes a negative int32; the logs print the
// raw hex and then the translated number in brackets.
constexpr int32_t kNotImplemented = int32_t(0x80000078u);  // reason 120, translated -120
constexpr int32_t kFailure5 = int32_t(0x80000005u);        // reason 5, translated -5

// The log text and library calls one click adds.
struct ClickEffect {
    std::string log;
    std::vector<std::string> calls;
};

// Notes the log length and empties the fake's call record before clicking, so text and calls from
// Open or earlier clicks are excluded from the result.
ClickEffect ClickAndWatch(PageFixture& f, int id) {
    const std::size_t logBefore = f.Log().size();
    f.fake.ClearCalls();
    f.Click(id);
    return {f.Log().substr(logBefore), f.fake.Calls()};
}

// Takes at most n leading calls; the min keeps the end iterator inside the vector when fewer than
// n calls were made.
std::vector<std::string> FirstCalls(const std::vector<std::string>& calls, std::size_t n) {
    return {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(n, calls.size()))};
}

// One page, the value the fake's NavigationStart or NavigationStop returns, and the exact log text
// expected.
struct ResultCase {
    PageKind kind;
    int32_t result;
    std::string log;
};

// KV560 logs nothing for 0 or 7 and logs hex and decimal for the negative code; HT420 logs a plain
// failure for every result but 1. Each case opens its own page.
TEST(StartNavigation, RegistersPlainCallbackAndReportsFailurePerPage) {
    const ResultCase cases[] = {
        {PageKind::KV560, 0, ""},
        {PageKind::KV560, 7, ""},
        {PageKind::KV560, kNotImplemented, "Start Navigation Fail !!!, ErrorCode= 0x80000078(-120)\r\n"},
        {PageKind::Attunement, kNotImplemented, "Start Navigation Fail !!!, ErrorCode= 0x80000078(-120)\r\n"},
        {PageKind::HT420, 1, ""},
        {PageKind::HT420, 0, "Start Navigation Fail\r\n"},  // the raw result must be exactly 1
        {PageKind::HT420, 2, "Start Navigation Fail\r\n"},
        {PageKind::HT420, kFailure5, "Start Navigation Fail\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << int(c.kind) << " result " << c.result);
        PageFixture f(c.kind);
        f.Open();
        // The result is captured by value, so the lambda does not depend on the loop variable.
        f.fake.navigationStart = [r = c.result] { return r; };
        const ClickEffect effect = ClickAndWatch(f, f.page->Ids().startNavigation);
        EXPECT_EQ(effect.log, c.log);
        // The plain callback is set with a null context and the touch callback cleared before the
        // start call; only the first three calls are compared.
        const std::vector<std::string> registration{"NavigationSetCallback(ptr, null)",
                                                    "NavigationSetTouchCallback(null, null)", "NavigationStart()"};
        EXPECT_EQ(FirstCalls(effect.calls, 3), registration);
        EXPECT_NE(f.fake.navigationCallback, nullptr);
        EXPECT_EQ(f.fake.touchCallback, nullptr);
        // A failed start goes only to the log: no message box appears.
        EXPECT_TRUE(f.boxes.boxes.empty());
    }
}

// Touch start clears the plain callback but still passes the page as context, and registers the
// touch callback with the page. HT420 logs "Navigation Fail" here, unlike its plain start.
TEST(StartTouchNavigation, RegistersTouchCallbackWithThePageAndReportsFailurePerPage) {
    const ResultCase cases[] = {
        {PageKind::KV560, 0, ""},
        {PageKind::KV560, kNotImplemented, "Start Navigation Fail !!!, ErrorCode= 0x80000078(-120)\r\n"},
        {PageKind::Attunement, kFailure5, "Start Navigation Fail !!!, ErrorCode= 0x80000005(-5)\r\n"},
        {PageKind::HT420, 0, ""},  // translated to 1
        {PageKind::HT420, kFailure5, "Navigation Fail\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << int(c.kind) << " result " << c.result);
        PageFixture f(c.kind);
        f.Open();
        f.fake.navigationStart = [r = c.result] { return r; };
        const ClickEffect effect = ClickAndWatch(f, f.page->Ids().startTouchNavigation);
        EXPECT_EQ(effect.log, c.log);
        const std::vector<std::string> registration{"NavigationSetCallback(null, ptr)",
                                                    "NavigationSetTouchCallback(ptr, ptr)", "NavigationStart()"};
        EXPECT_EQ(FirstCalls(effect.calls, 3), registration);
        EXPECT_EQ(f.fake.navigationCallback, nullptr);
        EXPECT_EQ(f.fake.navigationContext, f.page.get());
        EXPECT_NE(f.fake.touchCallback, nullptr);
        EXPECT_EQ(f.fake.touchContext, f.page.get());
    }
}

// Navigation is started first so callbacks are registered; the stop must be the first call,
// re-register nothing, and so leave the touch callback in place.
TEST(TerminateNavigation, StopsAndReportsPerPageLeavingRegistrations) {
    const ResultCase cases[] = {
        {PageKind::KV560, 0, "Terminate Navigation Success\r\n"},
        {PageKind::KV560, kFailure5, "Terminate Navigation Fail !!!, ErrorCode= 0x80000005(-5)\r\n"},
        {PageKind::Attunement, 0, "Terminate Navigation Success\r\n"},
        {PageKind::HT420, 0, "Terminate Navigation Success\r\n"},
        {PageKind::HT420, kFailure5, "Terminate Navigation Fail\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << int(c.kind) << " result " << c.result);
        PageFixture f(c.kind);
        f.Open();
        f.Click(f.page->Ids().startTouchNavigation);
        f.fake.navigationStop = [r = c.result] { return r; };
        const ClickEffect effect = ClickAndWatch(f, f.page->Ids().terminateNavigation);
        EXPECT_EQ(effect.log, c.log);
        ASSERT_FALSE(effect.calls.empty());
        EXPECT_EQ(effect.calls.front(), "NavigationStop()");
        EXPECT_TRUE(f.fake.CallsNamed("NavigationSet").empty());
        EXPECT_NE(f.fake.touchCallback, nullptr);
    }
}

// The Attunement page's navigation-related buttons: GetImage, GetImage3,
// Start Navigation, Start Touch Navigation, Terminate Navigation.
std::vector<bool> AttunementButtons(const PageFixture& f) {
    return {f.Enabled(IDC_L_GETIMAGE), f.Enabled(IDC_L_GETIMAGE3), f.Enabled(IDC_L_START_NAVIGATION),
            f.Enabled(IDC_L_START_TOUCH_NAVIGATION), f.Enabled(IDC_L_TERMINATE_NAVIGATION)};
}
// Same order as AttunementButtons: while navigating only Terminate is enabled, and while idle only
// Terminate is disabled.
const std::vector<bool> kIdle{true, true, true, true, false};
const std::vector<bool> kNavigating{false, false, false, false, true};

// Walks failed and successful starts and stops, checking after each click that the buttons return
// to idle or show navigating.
TEST(NavigationButtonStates, AttunementPageFollowsItsControlStateTable) {
    PageFixture f(PageKind::Attunement);
    f.Open();
    ASSERT_EQ(AttunementButtons(f), kIdle);

    f.fake.navigationStart = [] { return kFailure5; };
    f.Click(IDC_L_START_NAVIGATION);
    EXPECT_EQ(AttunementButtons(f), kIdle) << "a failed plain start leaves the buttons";

    f.fake.navigationStart = [] { return 0; };
    f.Click(IDC_L_START_NAVIGATION);
    EXPECT_EQ(AttunementButtons(f), kNavigating);
    f.Click(IDC_L_TERMINATE_NAVIGATION);
    EXPECT_EQ(AttunementButtons(f), kIdle);

    f.fake.navigationStart = [] { return kFailure5; };
    f.Click(IDC_L_START_TOUCH_NAVIGATION);
    EXPECT_EQ(AttunementButtons(f), kNavigating) << "a failed touch start shows navigating until Terminate";
    // The failed touch start is still logged with its code, even though the buttons switched.
    EXPECT_TRUE(f.Log().ends_with("Start Navigation Fail !!!, ErrorCode= 0x80000005(-5)\r\n"));

    // The stop fails too; its failure is appended to the log right after the start's.
    f.fake.navigationStop = [] { return kFailure5; };
    f.Click(IDC_L_TERMINATE_NAVIGATION);
    EXPECT_EQ(AttunementButtons(f), kIdle) << "a failed stop still returns to idle";
    EXPECT_TRUE(f.Log().ends_with("Start Navigation Fail !!!, ErrorCode= 0x80000005(-5)\r\n"
                                  "Terminate Navigation Fail !!!, ErrorCode= 0x80000005(-5)\r\n"));
}

// These pages use the non-L ids; all five buttons stay enabled after every start, touch start and
// terminate.
TEST(NavigationButtonStates, KV560AndHT420PagesSwitchNoButtons) {
    for (PageKind kind : {PageKind::KV560, PageKind::HT420}) {
        PageFixture f(kind);
        f.Open();
        // 1 is the only result HT420 treats as a plain-start success.
        f.fake.navigationStart = [] { return 1; };
        for (int id : {IDC_START_NAVIGATION, IDC_START_TOUCH_NAVIGATION, IDC_TERMINATE_NAVIGATION}) {
            f.Click(id);
            for (int button : {IDC_GETIMAGE, IDC_GETIMAGE3, IDC_START_NAVIGATION, IDC_START_TOUCH_NAVIGATION,
                               IDC_TERMINATE_NAVIGATION})
                EXPECT_TRUE(f.Enabled(button)) << "page " << int(kind) << " after " << id << ": " << button;
        }
    }
}

}  // namespace
