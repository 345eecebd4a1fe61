// GetImage and Abort: the single-image capture loop on the three pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "capture/capture_loop.h"
#include "enrollment/enrollment_loop.h"
#include "imaging/image_display.h"
#include "resources/resource_ids.h"
#include "tests/capture/loop_scripts.h"
#include "tests/support/page_fixture.h"

namespace {

using loop_testing::CaptureScript;
using loop_testing::InstallCaptureScript;
using loop_testing::kCaptureFailure;
using pages::PageKind;
using testing_support::PageFixture;

// Each loop test runs on all three page kinds or picks from these.
constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};

// Counts the page's erasing invalidations (GUI thread only).
struct RepaintCounter : platform::WindowObserver {
    int erases = 0;
    void OnInvalidated(bool erase) override { erases += erase ? 1 : 0; }
};

// Opens the page and leaves the log empty, so a test reads only the loop's lines.
void OpenQuietly(PageFixture& f) {
    f.Open();
    // Emptying the log and the fake's call list after Open leaves only what the loop itself writes
    // and calls.
    f.page->Wnd().SetDlgItemText(IDC_OUTPUT, "");
    f.fake.ClearCalls();
}

// Every pixel of the display, row 0 first.
std::vector<uint8_t> DisplayedPixels() {
    // With no snapshot the result is empty, which never equals the 48-pixel pattern.
    auto snapshot = imaging::SnapshotImageDisplay();
    if (!snapshot) return {};
    std::vector<uint8_t> pixels;
    for (std::size_t row = 0; row < snapshot->height; ++row)
        for (std::size_t col = 0; col < snapshot->width; ++col)
            pixels.push_back(snapshot->rows[row * snapshot->stride + col]);
    return pixels;
}

std::vector<uint8_t> CapturedPattern() {
    // An 8 by 6 image whose byte i is i, 0 to 47. Every pixel differs, so a shifted or transposed
    // display fails the comparison, and it is what the tests expect from the fake's default
    // capture.
    std::vector<uint8_t> pixels(8 * 6);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i);
    return pixels;
}

void RunOnce(PageFixture& f) {
    f.Click(f.page->Ids().getImage);
    // WaitForLoop returns false if the loop does not end, which stops the helper with a failure.
    ASSERT_TRUE(f.WaitForLoop());
}

// Starts a repeating run whose capture number `blockAt` waits for Abort.
std::shared_ptr<CaptureScript> StartRepeatingRun(PageFixture& f, int blockAt) {
    auto script = InstallCaptureScript(f);
    // Captures 1 to blockAt - 1 succeed, and capture blockAt waits for Abort and then fails.
    script->blockFrom = blockAt;
    // A STEUP value of 500 makes the loop repeat instead of stopping after one capture.
    f.Type(IDC_STEUP_VALUE, "500");
    f.Click(f.page->Ids().getImage);
    // Returns only once the capture that waits for Abort is blocked, so callers see the buttons of
    // a loop that is really running.
    EXPECT_TRUE(f.PumpUntil([&] { return script->waiting.load(); }));
    return script;
}

TEST(CaptureLoop, OnePressGivesOneCaptureWithItsLinesAndImageOnEveryPage) {
    for (auto kind : kAllPages) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        OpenQuietly(f);
        // Opening the page may already have drawn the image, so only draws made by the run are
        // counted.
        const int drawsBefore = f.page->Wnd().ImageDrawCount();
        RunOnce(f);
        EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\nOK, 250 frames/s, 10.0 cm/s,  iter= 0\r\nNormal state\r\n");
        std::vector<std::string> expected{"QRVHT330SetMode(603, 0, ptr)", "CaptureImage(ptr, ptr, ptr, ptr, 5000)"};
        if (kind == PageKind::HT420) {
            expected.push_back("QRVHT330SetMode(999, 801, 0)");  // the capture result translated
            expected.push_back("QRVHT330SetMode(777, 0, ptr)");
        }
        expected.push_back("QRVHT330SetMode(899, 0, \"VEdari\")");
        expected.push_back("QRVHT330SetMode(897, 0, \"VEdari\")");
        EXPECT_EQ(f.fake.Calls(), expected);
        EXPECT_EQ(DisplayedPixels(), CapturedPattern());
        // KV560 and Attunement draw the image themselves; HT420 repaints the page instead.
        EXPECT_EQ(f.page->Wnd().ImageDrawCount() - drawsBefore, kind == PageKind::HT420 ? 0 : 1);
        EXPECT_EQ(f.Text(IDC_USERNAME), "AAA");
        const int featureLength = [&] {
            // The store is shared with the loop's thread, so its feature length is read under the
            // store's mutex.
            std::lock_guard lock(f.page->State().store.mutex);
            return f.page->State().store.featureLength;
        }();
        EXPECT_EQ(featureLength, 100);
    }
}

TEST(CaptureLoop, SwipeSpeedIsFrameRateTimesFourHundredthsInOneDecimal) {
    // Speed is the frame rate times 0.04, rounded to one decimal. For example 37 gives 1.48, shown
    // as 1.5; 3 gives 0.12, shown as 0.1; -60 gives -2.4; and 123456 gives 4938.24, shown as
    // 4938.2.
    const std::vector<std::pair<int32_t, std::string>> cases{
        {250, "OK, 250 frames/s, 10.0 cm/s,  iter= 0\r\n"},
        {0, "OK, 0 frames/s, 0.0 cm/s,  iter= 0\r\n"},
        {37, "OK, 37 frames/s, 1.5 cm/s,  iter= 0\r\n"},
        {3, "OK, 3 frames/s, 0.1 cm/s,  iter= 0\r\n"},
        {-60, "OK, -60 frames/s, -2.4 cm/s,  iter= 0\r\n"},
        {123456, "OK, 123456 frames/s, 4938.2 cm/s,  iter= 0\r\n"},
    };
    for (const auto& [frameRate, line] : cases) {
        PageFixture f(PageKind::KV560);
        f.fake.frameRate = frameRate;
        OpenQuietly(f);
        RunOnce(f);
        EXPECT_NE(f.Log().find(line), std::string::npos) << f.Log();
    }
}

TEST(CaptureLoop, EachVerdictAppendsItsTextAndOthersAppendNothing) {
    // Verdicts 0 to 7 each add their own line, while 8 and -1 add nothing after the speed line.
    const std::vector<std::pair<int32_t, std::string>> verdicts{
        {0, "Normal state\r\n"}, {1, "too fast\r\n"},       {2, "too slow\r\n"},  {3, "too right\r\n"},
        {4, "too left\r\n"},     {5, "quality is bad\r\n"}, {6, "too short\r\n"}, {7, "have water\r\n"},
        {8, ""},                 {-1, ""},
    };
    for (const auto& [verdict, text] : verdicts) {
        PageFixture f(PageKind::Attunement);
        f.fake.swipeVerdict = verdict;
        OpenQuietly(f);
        RunOnce(f);
        EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\nOK, 250 frames/s, 10.0 cm/s,  iter= 0\r\n" + text);
    }
}

TEST(CaptureLoop, FailedCaptureIsLoggedAndTurnsTheImageWhiteOnKV560AndAttunement) {
    for (auto kind : {PageKind::KV560, PageKind::Attunement}) {
        PageFixture f(kind);
        auto script = InstallCaptureScript(f);
        // Only capture 1 is scripted and there is no repeat, so the run is that single failed
        // capture.
        script->failures[1] = kCaptureFailure;
        OpenQuietly(f);
        RunOnce(f);
        EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\nGetImage Error !!! ErrorCode= 0x80000BBB(-3003), iter= 0\r\n");
        EXPECT_EQ(DisplayedPixels(), std::vector<uint8_t>(8 * 6, imaging::kWhite));
        // After a failed capture the two calls that follow a good one are never made.
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(899").empty());
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(897").empty());
    }
}

TEST(CaptureLoop, HT420ReportsTimeOutAndErrorByTranslatedCodeAndKeepsTheImage) {
    const std::vector<std::pair<int32_t, std::string>> cases{
        {static_cast<int32_t>(0x80000000u), "over time, iter= 0\r\n"},  // translates to 0
        {kCaptureFailure, "GetImage Error !!! ErrorCode= -3003, iter= 0\r\n"},
    };
    for (const auto& [result, line] : cases) {
        PageFixture f(PageKind::HT420);
        auto script = InstallCaptureScript(f);
        script->failures[1] = result;
        OpenQuietly(f);
        // The counter is attached after Open, so it sees only the loop's own erasing repaints.
        RepaintCounter repaints;
        f.page->Wnd().AddObserver(&repaints);
        RunOnce(f);
        f.page->Wnd().RemoveObserver(&repaints);
        EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\n" + line);
        EXPECT_EQ(DisplayedPixels(), std::vector<uint8_t>(8 * 6, imaging::kBlankGrey));
        EXPECT_EQ(repaints.erases, 1);  // the page is repainted at the end of the iteration
    }
}

TEST(CaptureLoop, RepeatsWhileSteupValueIs500UntilAbortEndsItWithACaptureError) {
    PageFixture f(PageKind::KV560);
    OpenQuietly(f);
    // Captures 1 to 3 succeed as iter 0 to 2, and capture 4 blocks until the Abort click makes it
    // fail as iter 3.
    auto script = StartRepeatingRun(f, 4);
    f.Click(IDC_ABORT);
    ASSERT_TRUE(f.WaitForLoop());
    // Abort also resets the STEUP field, so the next press runs a single capture.
    EXPECT_EQ(f.Text(IDC_STEUP_VALUE), "0");
    EXPECT_EQ(f.fake.AbortCount(), 1);
    const std::string ok = "Normal state\r\n";
    EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\n"
                       "OK, 250 frames/s, 10.0 cm/s,  iter= 0\r\n" + ok +
                       "OK, 250 frames/s, 10.0 cm/s,  iter= 1\r\n" + ok +
                       "OK, 250 frames/s, 10.0 cm/s,  iter= 2\r\n" + ok +
                       "GetImage Error !!! ErrorCode= 0x80000BBB(-3003), iter= 3\r\n");
    // One run allocates and registers its capture buffer once.
    EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(603, 0").size(), 1u);
}

TEST(CaptureLoop, ButtonsWhileRunningAndAfterOnEveryPage) {
    struct Expectation {
        PageKind kind;
        std::vector<std::pair<int, bool>> running;
        std::vector<std::pair<int, bool>> after;
    };
    const std::vector<Expectation> pages{
        {PageKind::KV560,
         {{IDC_GETIMAGE, false}, {IDC_GETIMAGE3, false}, {IDC_ENROLL, false}, {IDC_ABORT, true}},
         {{IDC_GETIMAGE, true}, {IDC_GETIMAGE3, true}, {IDC_ENROLL, false}, {IDC_ABORT, true}}},
        {PageKind::HT420,
         {{IDC_GETIMAGE, false}, {IDC_GETIMAGE3, false}, {IDC_ENROLL, false}},
         {{IDC_GETIMAGE, true}, {IDC_GETIMAGE3, true}, {IDC_ENROLL, false}}},
        {PageKind::Attunement,
         {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_ENROLL, false}, {IDC_L_ABORT, true},
          {IDC_L_START_NAVIGATION, false}, {IDC_L_START_TOUCH_NAVIGATION, false}},
         {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_ENROLL, false}, {IDC_L_ABORT, false},
          {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}}},
    };
    for (const auto& expectation : pages) {
        SCOPED_TRACE(static_cast<int>(expectation.kind));
        PageFixture f(expectation.kind);
        OpenQuietly(f);
        // Enroll is enabled first, so the test shows that the loop disables it and leaves it
        // disabled afterwards.
        f.page->Wnd().EnableWindow(f.page->Ids().enroll, true);  // as after an enrollment
        // With blockAt 2 the first capture has finished and the second is waiting, so the running
        // states are read mid-loop.
        auto script = StartRepeatingRun(f, 2);
        for (const auto& [id, enabled] : expectation.running) EXPECT_EQ(f.Enabled(id), enabled) << id;
        f.Click(f.page->Ids().abort);
        ASSERT_TRUE(f.WaitForLoop());
        for (const auto& [id, enabled] : expectation.after) EXPECT_EQ(f.Enabled(id), enabled) << id;
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `captures` captures with Save Image checked, from the FingerID given.
void RunSaving(PageFixture& f, const std::string& fingerId, int captures, std::vector<int32_t> verdicts = {}) {
    auto script = InstallCaptureScript(f);
    script->verdicts = std::move(verdicts);
    // Exactly `captures` captures complete before the next one waits for Abort.
    script->blockFrom = captures + 1;
    f.Type(IDC_FINGERID, fingerId);
    // A click toggles the box, so it is clicked only when Save Image is not already checked.
    if (f.page->Wnd().IsDlgButtonChecked(IDC_SAVE_IMAGE) != 1) f.Click(IDC_SAVE_IMAGE);
    f.Type(IDC_STEUP_VALUE, "500");
    f.Click(f.page->Ids().getImage);
    ASSERT_TRUE(f.PumpUntil([&] { return script->waiting.load(); }));
    f.Click(f.page->Ids().abort);
    ASSERT_TRUE(f.WaitForLoop());
}

TEST(CaptureLoopSaving, NormalCapturesAreNumberedFromFingerIdWhichShowsTheLastSavedNumber) {
    PageFixture f(PageKind::KV560);
    OpenQuietly(f);
    // Captures 1 and 2 are saved as 0005 and 0006, the blocked third capture saves nothing, and
    // the field ends on 6.
    RunSaving(f, "5", 2);
    EXPECT_TRUE(std::filesystem::exists("0005.bmp"));
    EXPECT_TRUE(std::filesystem::exists("0006.bmp"));
    EXPECT_FALSE(std::filesystem::exists("0007.bmp"));
    EXPECT_EQ(f.Text(IDC_FINGERID), "6");
    // The file is the shown image: headers, palette and the captured pixels.
    const std::string saved = ReadFile("0005.bmp");
    ASSERT_EQ(saved.size(), imaging::kPixelOffset + 8 * 6);
    const auto pattern = CapturedPattern();
    EXPECT_EQ(saved.substr(imaging::kPixelOffset), std::string(pattern.begin(), pattern.end()));

    // The next run starts from the field, replacing the last file saved.
    std::filesystem::remove("0006.bmp");
    RunSaving(f, f.Text(IDC_FINGERID), 1);
    EXPECT_TRUE(std::filesystem::exists("0006.bmp"));
    EXPECT_EQ(f.Text(IDC_FINGERID), "6");
}

TEST(CaptureLoopSaving, NamesWrapAtAThousandAndOnlyNormalCapturesAreSaved) {
    PageFixture f(PageKind::HT420);
    OpenQuietly(f);
    // 2345 is named modulo 1000 as 0345. Capture 2 has verdict 5 and is not saved, so capture 3
    // becomes 0346, and the field keeps the full number 2346.
    RunSaving(f, "2345", 3, {0, 5, 0});
    EXPECT_TRUE(std::filesystem::exists("0345.bmp"));
    EXPECT_TRUE(std::filesystem::exists("0346.bmp"));
    EXPECT_FALSE(std::filesystem::exists("0347.bmp"));
    EXPECT_EQ(f.Text(IDC_FINGERID), "2346");
}

TEST(CaptureLoopSaving, WithoutSaveImageNothingIsWritten) {
    PageFixture f(PageKind::Attunement);
    OpenQuietly(f);
    f.Type(IDC_FINGERID, "5");
    RunOnce(f);
    // The scoped working directory starts empty, so any file the run wrote would show here.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
    EXPECT_EQ(f.Text(IDC_FINGERID), "5");
}

TEST(CaptureLoopSaving, AnUnwritableBitmapIsReportedAndTheLoopGoesOn) {
    PageFixture f(PageKind::KV560);
    OpenQuietly(f);
    // A directory with the first file's name makes that write fail.
    std::filesystem::create_directory("0005.bmp");
    RunSaving(f, "5", 2);
    const std::string log = f.Log();
    const auto error = log.find("Save Image Error !!! 0005.bmp: ");
    ASSERT_NE(error, std::string::npos) << log;
    const auto lineEnd = log.find("\r\n", error);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_GT(lineEnd, error + std::string("Save Image Error !!! 0005.bmp: ").size());  // a reason is given
    EXPECT_NE(log.find("iter= 1\r\nNormal state\r\n", lineEnd), std::string::npos);  // the next capture ran
    EXPECT_TRUE(std::filesystem::is_directory("0005.bmp"));
    // The failed number is still used up: capture 2 is written as 0006 and the field shows 6.
    EXPECT_TRUE(std::filesystem::is_regular_file("0006.bmp"));
    EXPECT_EQ(f.Text(IDC_FINGERID), "6");
}

TEST(CaptureLoopThreads, APressWhileALoopRunsStartsNoSecondLoop) {
    PageFixture f(PageKind::KV560);
    OpenQuietly(f);
    // Both presses before the first loop could disable its buttons.
    capture::OnGetImage(*f.page);
    capture::OnGetImage(*f.page);
    enrollment::OnGetImage3(*f.page);
    ASSERT_TRUE(f.WaitForLoop());
    EXPECT_EQ(f.fake.CallsNamed("CaptureImage").size(), 1u);
    // The GetImage3 press added none of these calls, as well as no capture of its own.
    EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(2,").empty());
    EXPECT_EQ(f.Log(), "Image Width = 8, Image Height = 6\r\nOK, 250 frames/s, 10.0 cm/s,  iter= 0\r\nNormal state\r\n");
}

TEST(CaptureLoopThreads, APressAsSoonAsTheButtonsAreBackStartsTheNextLoop) {
    PageFixture f(PageKind::KV560);
    OpenQuietly(f);
    // Presses GetImage again the moment the first loop enables it, while the
    // loop's thread still waits for that very change to be carried out.
    struct PressWhenEnabled : platform::WindowObserver {
        PageFixture& f;
        bool sawDisabled = false;
        bool pressed = false;
        explicit PressWhenEnabled(PageFixture& fixture) : f(fixture) {}
        void OnStateChanged(int id) override {
            if (id != IDC_GETIMAGE) return;
            if (!f.Enabled(IDC_GETIMAGE)) {
                sawDisabled = true;
            } else if (sawDisabled && !pressed) {
                pressed = true;
                // This click comes from inside the state-change callback, before the first loop's
                // thread has seen its enabling carried out.
                f.Click(IDC_GETIMAGE);
            }
        }
    } presser(f);
    f.page->Wnd().AddObserver(&presser);
    f.Click(IDC_GETIMAGE);
    // The test is done only once the second press happened and no loop is left running.
    ASSERT_TRUE(f.PumpUntil([&] { return presser.pressed && f.page->LoopWorker().Idle(); }));
    f.page->Wnd().RemoveObserver(&presser);
    EXPECT_EQ(f.fake.CallsNamed("CaptureImage").size(), 2u);
    EXPECT_TRUE(f.Enabled(IDC_GETIMAGE));
}

TEST(CaptureLoopThreads, BetweenTwoCapturesTheLoopDoesNotWaitForTheWindow) {
    PageFixture f(PageKind::KV560);
    auto script = InstallCaptureScript(f);
    OpenQuietly(f);
    f.Type(IDC_STEUP_VALUE, "500");
    f.Click(IDC_GETIMAGE);
    ASSERT_TRUE(f.PumpUntil([&] { return script->count.load() >= 1; }));
    // The GUI thread stops pumping: captures go on, their lines and pictures wait for it.
    const int before = script->count.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (script->count.load() < before + 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(script->count.load(), before + 20);
    f.Click(IDC_ABORT);
    ASSERT_TRUE(f.WaitForLoop());
    // Every capture's lines arrived whole and in order.
    std::string expected = "Image Width = 8, Image Height = 6\r\n";
    for (int i = 0; i < script->count.load(); ++i)
        expected += "OK, 250 frames/s, 10.0 cm/s,  iter= " + std::to_string(i) + "\r\nNormal state\r\n";
    EXPECT_EQ(f.Log(), expected);
}

TEST(CaptureLoopThreads, ExitWhileACaptureIsPendingEndsCleanlyAtShutdown) {
    PageFixture f(PageKind::Attunement);
    OpenQuietly(f);
    // With blockAt 1 the very first capture waits for Abort, so Exit arrives while a capture is
    // pending.
    auto script = StartRepeatingRun(f, 1);
    f.Click(IDCANCEL);
    // Exit ends the loop with 2, the same result as the shell's close box.
    EXPECT_EQ(f.endLoopResult, 2);
    // The fixture now shuts the dispatcher down and stops the page's workers:
    // the pending capture is aborted and the loop must end without its window.
}

TEST(CaptureLoopThreads, ALoopThatKeepsCapturingAfterExitTouchesNoReleasedState) {
    PageFixture f(PageKind::KV560);
    auto script = InstallCaptureScript(f);
    OpenQuietly(f);
    f.Type(IDC_STEUP_VALUE, "500");
    f.Click(IDC_SAVE_IMAGE);
    f.Click(IDC_GETIMAGE);
    ASSERT_TRUE(f.PumpUntil([&] { return script->count.load() >= 2; }));
    f.Click(IDCANCEL);  // releases the feature buffer and the image display
    const int afterExit = script->count.load();
    // Five more captures after Exit show that the loop keeps going once the buffers it used are
    // released.
    ASSERT_TRUE(f.PumpUntil([&] { return script->count.load() >= afterExit + 5; }));
    EXPECT_TRUE(f.page->LoopWorker().Running());
    // The features pointer is read under the store's mutex because the still-running loop shares
    // it.
    std::lock_guard lock(f.page->State().store.mutex);
    EXPECT_EQ(f.page->State().store.features, nullptr);
}

}  // namespace
