// What the pages leave in their session record: every capture of the capture
// and enrollment loops with its checks, verdict and saved file, enrollment
// attempts with their refusals, identifications with scores and name; and
// that set-up and Clear start a new session.
#include <gtest/gtest.h>

#include "enrollment/identify.h"
#include "resources/resource_ids.h"
#include "tests/capture/loop_scripts.h"
#include "tests/enrollment/template_fixtures.h"
#include "tests/support/page_fixture.h"

namespace {

using loop_testing::InstallCaptureScript;
using pages::PageKind;
using testing_support::PageFixture;

// Reads a snapshot of the page state's session record.
report::SessionSnapshot Session(PageFixture& f) { return f.page->State().record.Snapshot(); }

TEST(PageRecord, TheCaptureLoopRecordsEveryCaptureWithItsChecksVerdictAndFile) {
    PageFixture f(PageKind::KV560);
    f.Open();
    auto script = InstallCaptureScript(f);
    // Verdicts go to the captures that succeed: capture 0 gets 0, capture 1 gets 1, and capture 3
    // gets the last 0.
    script->verdicts = {0, 1, 0};
    script->failures[3] = loop_testing::kCaptureFailure;
    f.fake.lastErrorText = "transfer timed out";  // the module's words for a failure
    // The script blocks from its fifth capture, so the loop is still running when Abort is
    // clicked.
    script->blockFrom = 5;
    f.Type(IDC_FINGERID, "5");
    f.page->Wnd().CheckDlgButton(IDC_SAVE_IMAGE, 1);
    f.Type(IDC_STEUP_VALUE, "500");
    f.Click(f.page->Ids().getImage);
    // Waiting for the block first makes Abort end a capture in progress, which is recorded as not
    // captured.
    ASSERT_TRUE(f.PumpUntil([&] { return script->waiting.load(); }));
    f.Click(f.page->Ids().abort);
    ASSERT_TRUE(f.WaitForLoop());

    const auto s = Session(f);
    ASSERT_EQ(s.captures.size(), 5u);
    const auto& first = s.captures[0];
    EXPECT_TRUE(first.Captured());
    EXPECT_FALSE(first.enrollment);
    EXPECT_EQ(first.iteration, 0);
    EXPECT_EQ(first.frameRate, 250);
    EXPECT_FLOAT_EQ(first.swipeSpeed, 10.0f);
    EXPECT_EQ(first.verdict, 0);
    // Saved names follow the finger ID typed above: finger 5 gives 0005.bmp, and the next save
    // gives 0006.bmp.
    EXPECT_EQ(first.savedBitmap, "0005.bmp");
    EXPECT_EQ(first.checks.widthPx, 8);  // the fake's 8 x 6 image, checked on the loop's thread
    EXPECT_EQ(first.checks.heightPx, 6);
    EXPECT_GT(first.checks.widthMm, 0.0);
    EXPECT_EQ(s.captures[1].verdict, 1);
    EXPECT_TRUE(s.captures[1].savedBitmap.empty());  // only normal captures are saved
    // The failure line joins the code in hex and decimal with the module's error text.
    EXPECT_EQ(s.captures[2].failure, "0x80000BBB(-3003); transfer timed out");
    EXPECT_EQ(s.captures[3].savedBitmap, "0006.bmp");
    EXPECT_FALSE(s.captures[4].Captured());  // ended by Abort
    EXPECT_EQ(s.totals.saved, 2u);
    ASSERT_EQ(s.thumbnails.size(), 2u);
    EXPECT_EQ(s.thumbnails[0].first, 1u);
    EXPECT_EQ(s.thumbnails[0].second.width, 8);
    ASSERT_TRUE(f.page->State().record.LastImage());

    // Clear must drop both the captures and the last image.
    f.Click(IDC_CLEAR);
    EXPECT_EQ(Session(f).totals.captures, 0u);
    EXPECT_FALSE(f.page->State().record.LastImage());
}

TEST(PageRecord, HT420RecordsATimeOutAsSuch) {
    PageFixture f(PageKind::HT420);
    auto script = InstallCaptureScript(f);
    // The code keeps only the high bit set, and it is recorded as the words "over time" rather
    // than as a code.
    script->failures[1] = static_cast<int32_t>(0x80000000u);  // translates to 0: over time
    f.Open();
    f.Click(f.page->Ids().getImage);
    ASSERT_TRUE(f.WaitForLoop());
    const auto s = Session(f);
    ASSERT_EQ(s.captures.size(), 1u);
    EXPECT_EQ(s.captures[0].failure, "over time");
}

TEST(PageRecord, EnrollmentAttemptsKeepTheirCapturesRefusalsAndOutcome) {
    PageFixture f(PageKind::KV560);
    f.Open();
    auto captures = InstallCaptureScript(f);
    // The second capture's verdict 2 is the rejected one; the template script refuses once with
    // reason 1544, then succeeds.
    captures->verdicts = {0, 2, 0, 0, 0, 0, 0};
    auto templates = loop_testing::InstallTemplateScript(f, {loop_testing::FailureWithReason(1544), 0});
    f.Click(f.page->Ids().getImage3);
    ASSERT_TRUE(f.WaitForLoop());

    const auto s = Session(f);
    ASSERT_EQ(s.enrollments.size(), 1u);
    const auto& attempt = s.enrollments[0];
    EXPECT_EQ(attempt.enrollType, 23);
    EXPECT_EQ(attempt.capturesRejected, 1);
    EXPECT_GE(attempt.capturesKept, 4);
    ASSERT_EQ(attempt.refusals.size(), 1u);
    // 1544 is 0x608, so the refusal shows as 0x80000608 with -1544 in decimal.
    EXPECT_EQ(attempt.refusals[0].resultLine, "EnrollType= 23, Ret= 0x80000608(-1544)");
    EXPECT_EQ(attempt.refusals[0].reason, "the first capture does not fit the others");
    EXPECT_TRUE(attempt.finished);
    EXPECT_TRUE(attempt.built);
    EXPECT_EQ(attempt.outcome, "template built, Minutia Value = 42");
    // The loop's captures are in the capture table too, marked as the enrollment's.
    ASSERT_EQ(s.captures.size(), std::size_t(attempt.capturesKept + attempt.capturesRejected));
    EXPECT_TRUE(s.captures[0].enrollment);
    EXPECT_FALSE(s.captures[0].frameRate);

    // A failed capture ends the next attempt, and says so.
    captures->failures[captures->count + 1] = loop_testing::kCaptureFailure;
    f.Click(f.page->Ids().getImage3);
    ASSERT_TRUE(f.WaitForLoop());
    const auto after = Session(f);
    ASSERT_EQ(after.enrollments.size(), 2u);
    EXPECT_FALSE(after.enrollments[1].built);
    EXPECT_EQ(after.enrollments[1].outcome, "ended by a failed capture: GetImage Error 0x80000BBB(-3003)");
}

TEST(PageRecord, IdentificationsKeepTheirScoresAndTheNameMatched) {
    PageFixture f(PageKind::KV560);
    f.Open();
    // Identifying before QRV.bin exists records a failure with no records tried.
    f.Click(IDC_IDENTIFY);  // no template file yet
    enrollment_test::WriteFile("QRV.bin", enrollment_test::Concat({enrollment_test::Record("anna", 1),
                                                                   enrollment_test::Record("J\xF6rg", 2),
                                                                   enrollment_test::Record("carl", 3)}));
    std::uint8_t lastTried = 0;
    // Only the record whose template starts with byte 2 matches. setMode code 602 reports ten
    // times the last tried byte as the score, so scores run 10, 20 and carl is never tried.
    f.fake.matchTemplate = [&](const std::uint8_t* t) {
        lastTried = t[0];
        return t[0] == 2 ? 0 : -1;
    };
    f.fake.setMode = [&](std::int32_t code, void* p1, void*) -> std::optional<std::int32_t> {
        if (code != 602) return std::nullopt;
        *static_cast<std::int32_t*>(p1) = lastTried * 10;
        return 0;
    };
    f.Click(IDC_IDENTIFY);

    const auto s = Session(f);
    ASSERT_EQ(s.identifications.size(), 2u);
    EXPECT_EQ(s.identifications[0].failure, "You have to enroll your finger first !!!");
    EXPECT_EQ(s.identifications[0].recordsTried, 0u);
    const auto& id = s.identifications[1];
    EXPECT_TRUE(id.failure.empty());
    EXPECT_EQ(id.recordsTried, 2u);
    EXPECT_EQ(id.scores, (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(id.bestScore, 20);
    EXPECT_TRUE(id.matched);
    // The matched name keeps its Latin-1 byte, not a UTF-8 form.
    EXPECT_EQ(id.matchedName, "J\xF6rg");
}

}  // namespace
