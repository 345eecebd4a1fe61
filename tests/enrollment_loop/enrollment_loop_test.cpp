// GetImage3: the three-capture enrollment loop on the three pages.
#include <gtest/gtest.h>

#include "capture/capture_loop.h"
#include "enrollment/enrollment_loop.h"
#include "resources/resource_ids.h"
#include "tests/capture/loop_scripts.h"
#include "tests/support/page_fixture.h"

namespace {

using loop_testing::FailureWithReason;
using loop_testing::InstallCaptureScript;
using loop_testing::InstallTemplateScript;
using loop_testing::kCaptureFailure;
using pages::PageKind;
using testing_support::PageFixture;

// Tests that loop over this list run the same checks on each page kind; SCOPED_TRACE prints the
// kind as its integer value so a failure names the page.
constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};

// Opens the page, then blanks IDC_OUTPUT and drops the fake's recorded calls, so the exact log and
// call-count checks that follow see only what the enrollment loop wrote and called.
void OpenQuietly(PageFixture& f) {
    f.Open();
    f.page->Wnd().SetDlgItemText(IDC_OUTPUT, "");
    f.fake.ClearCalls();
}

// Clicks the page's three-capture button and waits for its loop to finish; a failed wait returns
// only from this helper, so the calling test still runs its later checks.
void Enroll(PageFixture& f) {
    f.Click(f.page->Ids().getImage3);
    ASSERT_TRUE(f.WaitForLoop());
}

// Copies the stored feature bytes and their length while holding the store's mutex, so both are
// read together; store.features is dereferenced and must already be set.
std::pair<pages::FeatureBytes, int32_t> PageFeatures(PageFixture& f) {
    auto& store = f.page->State().store;
    std::lock_guard lock(store.mutex);
    return {*store.features, store.featureLength};
}

TEST(EnrollmentLoop, ThreeKeptCapturesAcceptedAtOnceLeaveTheTemplateAndEnableEnroll) {
    for (auto kind : kAllPages) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        OpenQuietly(f);
        Enroll(f);
        // HT420 reports the accepted build as an ij value, the other two pages as a hex code
        // followed by its signed value in brackets.
        const std::string resultLine =
            kind == PageKind::HT420 ? "EnrollType= 23, ij= 1\r\n" : "EnrollType= 23, Ret= 0x00000000(1)\r\n";
        EXPECT_EQ(f.Log(), "EnrollType = 23\r\nNormal state\r\nNormal state\r\nNormal state\r\n" + resultLine +
                               "Minutia Value = 42\r\n");
        // Calls are looked up by their recorded text, so mode, enrollment type and string argument
        // must match exactly; each step happens once when the first build is accepted.
        EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(2, 23, \"VEdari\")").size(), 1u);
        EXPECT_EQ(f.fake.CallsNamed("CreateEnrollTemplate").size(), 1u);
        EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(605, 0, \"VEdari\")").size(), 1u);
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(899").empty());  // no frame rate here
        const auto& ids = f.page->Ids();
        EXPECT_TRUE(f.Enabled(ids.getImage));
        EXPECT_TRUE(f.Enabled(ids.getImage3));
        EXPECT_TRUE(f.Enabled(ids.enroll));
        // Only the Attunement page has the abort and start-navigation buttons, which are back to
        // idle once the loop ends.
        if (kind == PageKind::Attunement) {
            EXPECT_FALSE(f.Enabled(IDC_L_ABORT));
            EXPECT_TRUE(f.Enabled(IDC_L_START_NAVIGATION));
        }
        // With the default scripts the accepted template is 400 bytes, and the bytes at both ends
        // are checked.
        const auto [features, length] = PageFeatures(f);
        EXPECT_EQ(length, 400);
        EXPECT_EQ(features[0], 0xE7);
        EXPECT_EQ(features[399], 0xE7);
    }
}

// How each enrollment type and refusal reason keeps the slots: the first byte
// of each slot is the number of the capture it holds.
struct SlotCase {
    PageKind kind;
    // Enrollment type given to the fake before the page opens; the cases use 22, 23 and 24.
    int32_t type;
    std::vector<int32_t> results;      // of each build, then success
    std::vector<std::string> builds;  // the slots of each build
};

// Negates its argument before passing it to FailureWithReason, so Ht420Reason(-113) gives
// FailureWithReason(113).
int32_t Ht420Reason(int32_t translated) { return FailureWithReason(-translated); }

TEST(EnrollmentLoop, TypesAndRefusalReasonsKeepTheirSlots) {
    // Reading one case: KV560, type 23, {FailureWithReason(1545)} means the first build from
    // captures 1,2,3 is refused with 1545; the next keeps captures 1 and 3 and adds capture 4,
    // giving "1,3,4", and with no results left it succeeds. Type 24 builds from two captures, the
    // second filling two slots as "1,2,2".
    const std::vector<SlotCase> cases{
        {PageKind::KV560, 23, {FailureWithReason(1543)}, {"1,2,3", "4,5,6"}},
        {PageKind::KV560, 23, {FailureWithReason(1544)}, {"1,2,3", "3,2,4"}},
        {PageKind::KV560, 23, {FailureWithReason(1545)}, {"1,2,3", "1,3,4"}},
        {PageKind::KV560, 23, {FailureWithReason(1546)}, {"1,2,3", "1,2,4"}},
        {PageKind::KV560, 23, {FailureWithReason(1000)}, {"1,2,3", "4,5,6"}},
        {PageKind::KV560, 22, {FailureWithReason(1543)}, {"1,2,3", "2,3,4"}},
        {PageKind::KV560, 22, {FailureWithReason(1545)}, {"1,2,3", "4,5,6"}},
        {PageKind::KV560, 24, {}, {"1,2,2"}},
        {PageKind::KV560, 24, {FailureWithReason(1543)}, {"1,2,2", "3,4,4"}},
        {PageKind::Attunement, 23, {FailureWithReason(1545), FailureWithReason(1544)}, {"1,2,3", "1,3,4", "4,3,5"}},
        {PageKind::HT420, 23, {Ht420Reason(-113)}, {"1,2,3", "1,3,4"}},
        {PageKind::HT420, 23, {Ht420Reason(-114)}, {"1,2,3", "1,2,4"}},
        {PageKind::HT420, 22, {Ht420Reason(-111)}, {"1,2,3", "2,3,4"}},
        {PageKind::HT420, 23, {Ht420Reason(-1543)}, {"1,2,3", "4,5,6"}},  // the other page's number means nothing here
        // A translated 0 builds type 23 but refuses 22 and 24.
        {PageKind::HT420, 23, {static_cast<int32_t>(0x80000000u)}, {"1,2,3"}},
        {PageKind::HT420, 22, {static_cast<int32_t>(0x80000000u)}, {"1,2,3", "4,5,6"}},
        {PageKind::HT420, 24, {static_cast<int32_t>(0x80000000u)}, {"1,2,2", "3,4,4"}},
    };
    for (const auto& c : cases) {
        // The trace names page, type and the number of expected builds, since several cases share
        // a page and a type.
        SCOPED_TRACE(testing::Message() << "page " << static_cast<int>(c.kind) << " type " << c.type << " builds "
                                        << c.builds.size());
        PageFixture f(c.kind);
        // Set before the page opens, so the loop sees this type from its first step.
        f.fake.enrollType = c.type;
        InstallCaptureScript(f);
        // The returned script records the slots of every build, compared below in order; builds
        // past the end of c.results succeed.
        auto templates = InstallTemplateScript(f, c.results);
        OpenQuietly(f);
        Enroll(f);
        EXPECT_EQ(templates->builds, c.builds);
        // Whatever the refusals, each case ends with an accepted build, so enroll is enabled and
        // the minutia line is logged.
        EXPECT_TRUE(f.Enabled(f.page->Ids().enroll));
        EXPECT_NE(f.Log().find("Minutia Value = 42\r\n"), std::string::npos);
    }
}

TEST(EnrollmentLoop, EveryBuildLeavesItsResultLineInThePageConvention) {
    {
        PageFixture f(PageKind::KV560);
        InstallTemplateScript(f, {FailureWithReason(1545)});
        OpenQuietly(f);
        Enroll(f);
        // A refusal logs its own result line between captures, with the code in hex and as a
        // signed number, before the next capture's line.
        EXPECT_NE(f.Log().find("Normal state\r\nEnrollType= 23, Ret= 0x80000609(-1545)\r\nNormal state\r\n"
                               "EnrollType= 23, Ret= 0x00000000(1)\r\nMinutia Value = 42\r\n"),
                  std::string::npos)
            << f.Log();
    }
    {
        PageFixture f(PageKind::HT420);
        // On HT420 with type 24 each build follows two capture lines, matching two captures in
        // slots like "1,2,2", and a refusal's line shows only the signed reason -112.
        f.fake.enrollType = 24;
        InstallTemplateScript(f, {Ht420Reason(-112)});
        OpenQuietly(f);
        Enroll(f);
        EXPECT_EQ(f.Log(), "EnrollType = 24\r\nNormal state\r\nNormal state\r\nEnrollType= 24, ij= -112\r\n"
                           "Normal state\r\nNormal state\r\nEnrollType= 24, ij= 1\r\nMinutia Value = 42\r\n");
    }
}

TEST(EnrollmentLoop, RejectedSwipesAreLoggedAndNotKeptUnknownVerdictsAreKeptSilently) {
    PageFixture f(PageKind::KV560);
    auto captures = InstallCaptureScript(f);
    // Captures 2 and 4 are rejected and logged as quality is bad and have water; capture 3's
    // verdict 9 gets no line but is kept, so the one build uses captures 1, 3 and 5.
    captures->verdicts = {0, 5, 9, 7, 0};
    auto templates = InstallTemplateScript(f, {});
    OpenQuietly(f);
    Enroll(f);
    EXPECT_EQ(templates->builds, std::vector<std::string>{"1,3,5"});
    EXPECT_EQ(f.Log(), "EnrollType = 23\r\nNormal state\r\nquality is bad\r\nhave water\r\nNormal state\r\n"
                       "EnrollType= 23, Ret= 0x00000000(1)\r\nMinutia Value = 42\r\n");
}

TEST(EnrollmentLoop, HT420PassesPixelsOnAndRepaintsAfterEveryKeptCapture) {
    PageFixture f(PageKind::HT420);
    auto captures = InstallCaptureScript(f);
    // The second capture is rejected, so four captures yield three kept ones.
    captures->verdicts = {0, 1, 0, 0};
    OpenQuietly(f);
    // Counts invalidations that ask for an erase; the observer lives on the stack and is removed
    // before it goes out of scope.
    struct Repaints : platform::WindowObserver {
        int erases = 0;
        void OnInvalidated(bool erase) override { erases += erase ? 1 : 0; }
    } repaints;
    f.page->Wnd().AddObserver(&repaints);
    const int drawsBefore = f.page->Wnd().ImageDrawCount();
    Enroll(f);
    f.page->Wnd().RemoveObserver(&repaints);
    // One pixel-passing mode call per capture, the rejected one included, but an erasing
    // invalidation only per kept capture; the window's direct image draw count stays the same.
    EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(777, 0, ptr)").size(), 4u);
    EXPECT_EQ(repaints.erases, 3);
    EXPECT_EQ(f.page->Wnd().ImageDrawCount(), drawsBefore);
}

TEST(EnrollmentLoop, AFailedCaptureEndsTheLoopWithEnrollDisabled) {
    const std::vector<std::pair<PageKind, std::string>> cases{
        {PageKind::KV560, "GetImage Error !!! ErrorCode= 0x80000BBB(-3003)\r\n"},
        {PageKind::Attunement, "GetImage Error !!! ErrorCode= 0x80000BBB(-3003)\r\n"},
        {PageKind::HT420, "GetImage Error !!! ErrorCode= -3003\r\n"},
    };
    for (const auto& [kind, line] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        auto captures = InstallCaptureScript(f);
        // The third capture fails: the log holds two capture lines and then the error, and no
        // template is built.
        captures->failures[3] = kCaptureFailure;
        OpenQuietly(f);
        // Enroll starts enabled so the check below shows the failure disabling it.
        f.page->Wnd().EnableWindow(f.page->Ids().enroll, true);  // an earlier enrollment
        Enroll(f);
        EXPECT_EQ(f.Log(), "EnrollType = 23\r\nNormal state\r\nNormal state\r\n" + line);
        EXPECT_TRUE(f.fake.CallsNamed("CreateEnrollTemplate").empty());
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(605").empty());
        EXPECT_FALSE(f.Enabled(f.page->Ids().enroll));
        EXPECT_TRUE(f.Enabled(f.page->Ids().getImage));
        EXPECT_TRUE(f.Enabled(f.page->Ids().getImage3));
    }
}

TEST(EnrollmentLoop, AbortEndsTheLoopAndButtonsFollowThePage) {
    for (auto kind : kAllPages) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        auto captures = InstallCaptureScript(f);
        // Captures block from the second on, so the loop is still running while the buttons are
        // checked.
        captures->blockFrom = 2;
        OpenQuietly(f);
        const auto& ids = f.page->Ids();
        f.Click(ids.getImage3);
        ASSERT_TRUE(f.PumpUntil([&] { return captures->waiting.load(); }));
        EXPECT_FALSE(f.Enabled(ids.getImage));
        EXPECT_FALSE(f.Enabled(ids.getImage3));
        if (kind == PageKind::Attunement) {
            EXPECT_TRUE(f.Enabled(IDC_L_ABORT));
            EXPECT_FALSE(f.Enabled(IDC_L_START_NAVIGATION));
            EXPECT_FALSE(f.Enabled(IDC_L_START_TOUCH_NAVIGATION));
        }
        // Abort ends the loop with the same error line a failed capture writes, and leaves enroll
        // disabled.
        f.Click(ids.abort);
        ASSERT_TRUE(f.WaitForLoop());
        EXPECT_TRUE(f.Log().ends_with("Normal state\r\nGetImage Error !!! ErrorCode= " +
                                      std::string(kind == PageKind::HT420 ? "-3003" : "0x80000BBB(-3003)") + "\r\n"));
        EXPECT_FALSE(f.Enabled(ids.enroll));
        EXPECT_TRUE(f.Enabled(ids.getImage));
        EXPECT_TRUE(f.Enabled(ids.getImage3));
        if (kind == PageKind::Attunement) {
            EXPECT_FALSE(f.Enabled(IDC_L_ABORT));
            EXPECT_TRUE(f.Enabled(IDC_L_START_NAVIGATION));
        }
    }
}

TEST(EnrollmentLoop, AnUnknownEnrollmentTypeEndsTheLoopBeforeAnyCapture) {
    // Types outside 22 to 24, zero and a negative one included.
    for (int32_t type : {0, 21, 25, -1}) {
        PageFixture f(PageKind::Attunement);
        f.fake.enrollType = type;
        OpenQuietly(f);
        // Unlike a failed capture, an unsupported type leaves an already enabled enroll button as
        // it was.
        f.page->Wnd().EnableWindow(IDC_L_ENROLL, true);  // a template from an earlier enrollment
        Enroll(f);
        EXPECT_EQ(f.Log(), "EnrollType = " + std::to_string(type) + "\r\nEnrollType " + std::to_string(type) +
                               " is not supported, enrollment ended !!!\r\n");
        EXPECT_TRUE(f.fake.CallsNamed("CaptureImage").empty());
        EXPECT_TRUE(f.Enabled(IDC_L_ENROLL));
        EXPECT_TRUE(f.Enabled(IDC_L_GETIMAGE3));
    }
}

TEST(EnrollmentLoop, FeatureLengthsOutsideTheBufferNeverOverrunASlot) {
    struct Case {
        int32_t length;
        std::size_t copied;
    };
    // Each case pairs a reported feature length with how many bytes reach the slot: lengths above
    // 500 are cut to 500 and a negative one copies nothing.
    for (const auto& c : {Case{600, 500}, Case{512, 500}, Case{100, 100}, Case{-5, 0}}) {
        SCOPED_TRACE(c.length);
        PageFixture f(PageKind::KV560);
        auto captures = InstallCaptureScript(f);
        captures->featureLength = c.length;
        auto templates = InstallTemplateScript(f, {});
        OpenQuietly(f);
        Enroll(f);
        ASSERT_EQ(templates->builds.size(), 1u);
        // The third slot holds capture 3, whose copied bytes are expected to be 3; every byte past
        // the copied count stays zero.
        const auto& slot = templates->lastSlots[2];
        for (std::size_t i = 0; i < slot.size(); ++i) ASSERT_EQ(slot[i], i < c.copied ? 3 : 0) << "byte " << i;
    }
}

TEST(EnrollmentLoopThreads, APressWhileTheLoopRunsStartsNothing) {
    PageFixture f(PageKind::HT420);
    auto captures = InstallCaptureScript(f);
    // The first capture blocks, so the loop is still running when the later presses arrive.
    captures->blockFrom = 1;
    OpenQuietly(f);
    // Direct calls, back to back, with no pumping between: the second three-capture press and the
    // single-capture press must both be ignored, leaving one mode-2 call and one capture.
    enrollment::OnGetImage3(*f.page);
    enrollment::OnGetImage3(*f.page);
    capture::OnGetImage(*f.page);
    ASSERT_TRUE(f.PumpUntil([&] { return captures->waiting.load(); }));
    f.Click(IDC_ABORT);
    ASSERT_TRUE(f.WaitForLoop());
    EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(2,").size(), 1u);
    EXPECT_EQ(f.fake.CallsNamed("CaptureImage").size(), 1u);
}

TEST(EnrollmentLoopThreads, ExitWhileTheLibraryKeepsRefusingEndsTheLoopAtShutdown) {
    // Captures succeed and every template is refused: only the page going away ends the loop.
    PageFixture f(PageKind::KV560);
    auto captures = InstallCaptureScript(f);
    // Reason 1000 starts each build from fresh captures, and 100000 refusals outlast the test, so
    // the loop never ends by itself.
    InstallTemplateScript(f, std::vector<int32_t>(100000, FailureWithReason(1000)));
    OpenQuietly(f);
    f.Click(IDC_GETIMAGE3);
    ASSERT_TRUE(f.PumpUntil([&] { return captures->count.load() >= 4; }));
    // Cancel alone does not stop the loop: captures keep counting and the worker still runs, so
    // the fixture's teardown when f leaves scope is what ends it.
    f.Click(IDCANCEL);
    const int afterExit = captures->count.load();
    ASSERT_TRUE(f.PumpUntil([&] { return captures->count.load() >= afterExit + 4; }));
    EXPECT_TRUE(f.page->LoopWorker().Running());
}

}  // namespace
