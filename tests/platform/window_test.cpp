// The control model's window calls, with the semantics the pages rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "platform/window.h"
#include "tests/support/headless_platform.h"

namespace {

using platform::Notification;
using platform::ParseDialogUnsigned;
using platform::Window;

constexpr int kLog = 10;
constexpr int kName = 11;
constexpr int kDigits = 12;
constexpr int kButton = 13;
constexpr int kCheck = 14;
constexpr int kCombo = 15;

constexpr std::array<std::string_view, 3> kItems{"Both", "4", "5"};
const std::array<res::ControlTemplate, 6> kControls{{
    {kLog, res::ControlKind::Edit, "", {0, 0, 100, 100}, res::kMultiline | res::kReadOnly},
    {kName, res::ControlKind::Edit, "", {0, 0, 10, 10}},
    {kDigits, res::ControlKind::Edit, "", {0, 0, 10, 10}, res::kDigitsOnly},
    {kButton, res::ControlKind::PushButton, "Go", {0, 0, 10, 10}, res::kDisabled},
    {kCheck, res::ControlKind::CheckBox, "Save", {0, 0, 10, 10}},
    {kCombo, res::ControlKind::ComboBox, "", {0, 0, 10, 10}, res::kNone, kItems},
}};
const res::DialogTemplate kDialog{1, "Test", {0, 0, 200, 200}, "Sans", 8, kControls};

// Members are built in declaration order, so the dispatcher and the message-box recorder exist
// before the Window that takes them; notes keeps every command notification in the order it
// arrived.
struct WindowTest : ::testing::Test {
    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    Window window{kDialog, dispatcher, boxes};
    std::vector<std::pair<int, Notification>> notes;
    void SetUp() override {
        // Installed in SetUp so each test starts recording; a test that needs other behaviour
        // replaces the handler, as the reentrancy test does.
        window.SetCommandHandler([this](int id, Notification n) { notes.emplace_back(id, n); });
    }
};

TEST(ParseDialogUnsigned, ReadsLikeTheDialogIntegerConversion) {
    const std::vector<std::pair<std::string_view, unsigned>> cases{
        {"0", 0},          {"500", 500},   {"  42", 42},       {"\t7", 7},        {"", 0},
        {"abc", 0},        {"12abc", 0},   {"-5", 0},          {"4294967295", 4294967295u},
        {"4294967296", 0}, {"99999999999", 0}, {"300 ", 300},  {"00012", 12},
    };
    // Leading blanks are skipped and a trailing blank is accepted ("300 " gives 300), but letters
    // after digits, a sign or a value above 4294967295 give 0; "4294967296" is one past that
    // maximum and reads 0.
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseDialogUnsigned(text), value) << '"' << text << '"';
}

TEST_F(WindowTest, TemplateGivesInitialStates) {
    EXPECT_FALSE(window.IsWindowEnabled(kButton));
    EXPECT_EQ(window.Get(kButton).text, "Go");
    EXPECT_EQ(window.GetCurSel(kCombo), -1);
    EXPECT_EQ(window.Get(kCombo).items.size(), 3u);
    EXPECT_EQ(window.IsDlgButtonChecked(kCheck), 0);
}

TEST_F(WindowTest, ReplaceSelInsertsAtTheSelectionAndLeavesTheCaretBehind) {
    window.SetDlgItemText(kLog, " ");
    window.ReplaceSel(kLog, "Sorrel Technology Inc.\r\n");  // lands before the space
    window.ReplaceSel(kLog, "next");
    EXPECT_EQ(window.GetDlgItemText(kLog), "Sorrel Technology Inc.\r\nnext ");
    window.UserSetSel(kLog, 0, 6);  // the engineer selects "Sorrel"
    window.ReplaceSel(kLog, "X");
    EXPECT_EQ(window.GetDlgItemText(kLog), "X Technology Inc.\r\nnext ");
    EXPECT_EQ(window.Get(kLog).selectionStart, 1u);
}

// The limit cuts the 7-character insert to 5; a limit of 0 lifts it, so all 100000 characters
// follow the first 5, giving 100005.
TEST_F(WindowTest, TextLimitBoundsInsertionsUntilRaised) {
    window.LimitText(kLog, 5);
    window.ReplaceSel(kLog, "1234567");
    EXPECT_EQ(window.GetDlgItemText(kLog), "12345");
    window.LimitText(kLog, 0);  // the largest limit
    window.ReplaceSel(kLog, std::string(100000, 'x'));
    EXPECT_EQ(window.GetDlgItemText(kLog).size(), 100005u);
}

// Appends one line at a time up to about 2 MB and records the capacity as a percentage of the
// size, only past 4096 bytes, where small buffers would skew the ratio; 126 allows a quarter spare
// plus rounding, and resetting the text must release the large buffer.
TEST_F(WindowTest, AGrowingLogKeepsAtMostAQuarterOfItsSizeSpareAndAClearGivesItBack) {
    window.LimitText(kLog, 0);
    const std::string line = "OK, 1100 frames/s, 44.0 cm/s,  iter= 123456\r\n";
    std::size_t worst = 0;
    while (window.Get(kLog).text.size() < 2'000'000) {
        window.ReplaceSel(kLog, line);
        const std::string& text = window.Get(kLog).text;
        if (text.size() > 4096) worst = std::max(worst, text.capacity() * 100 / text.size());
    }
    EXPECT_LE(worst, 126u) << "capacity in percent of the size";
    window.SetDlgItemText(kLog, " ");
    EXPECT_LT(window.Get(kLog).text.capacity(), 4096u);
}

// The handler runs inside SetDlgItemText: "bad" notifies, the handler sets "AAA", which notifies
// again, giving 2 notes; depth stops it resetting more than once; the user's edit adds a third, an
// EditUpdate.
TEST_F(WindowTest, EveryTextChangeNotifiesSynchronouslyAndReentrantly) {
    int depth = 0;
    window.SetCommandHandler([&](int id, Notification n) {
        notes.emplace_back(id, n);
        // A handler that resets a bad text, as the user-name rule does.
        if (id == kName && window.GetDlgItemText(kName) == "bad" && depth++ == 0)
            window.SetDlgItemText(kName, "AAA");
    });
    window.SetDlgItemText(kName, "bad");
    EXPECT_EQ(window.GetDlgItemText(kName), "AAA");
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_TRUE(window.UserEdit(kName, "typed"));
    EXPECT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.back(), std::make_pair(kName, Notification::EditUpdate));
}

// The digits-only rule applies to typing, so UserEdit refuses "12a", but text set from code is
// stored as given and "x1" then reads as 0.
TEST_F(WindowTest, DigitsOnlyEditRefusesTypedNonDigitsButNotCode) {
    EXPECT_FALSE(window.UserEdit(kDigits, "12a"));
    EXPECT_TRUE(window.UserEdit(kDigits, "500"));
    window.SetDlgItemText(kDigits, "x1");
    EXPECT_EQ(window.GetDlgItemInt(kDigits), 0u);
    window.SetDlgItemInt(kDigits, 4294967295u);
    EXPECT_EQ(window.GetDlgItemText(kDigits), "4294967295");
}

// The click on the disabled button adds no note; once enabled, the button click and the check-box
// click add two, the latter toggling the box to 1; a user selection in the combo adds a SelChange.
TEST_F(WindowTest, DisabledButtonsIgnoreClicksAndCheckBoxesToggle) {
    window.UserClick(kButton);
    EXPECT_TRUE(notes.empty());
    window.EnableWindow(kButton, true);
    window.UserClick(kButton);
    window.UserClick(kCheck);
    EXPECT_EQ(window.IsDlgButtonChecked(kCheck), 1);
    ASSERT_EQ(notes.size(), 2u);
    window.UserSelect(kCombo, 1);
    EXPECT_EQ(window.GetCurSel(kCombo), 1);
    EXPECT_EQ(notes.back(), std::make_pair(kCombo, Notification::SelChange));
}

// Invalidate(false) keeps drawn shapes; only an erasing Invalidate clears the overlay.
TEST_F(WindowTest, ErasingInvalidateClearsDirectDrawings) {
    window.Draw(platform::LineShape{1, 2, 3, 4, {platform::PenStyle::Dash, 10, 0xFF}});
    window.Invalidate(false);
    EXPECT_EQ(window.Overlay().size(), 1u);
    window.Invalidate(true);
    EXPECT_TRUE(window.Overlay().empty());
}

TEST_F(WindowTest, MessageBoxCarriesTheApplicationTitle) {
    window.SetMessageBoxCaption("Title");
    window.MessageBox("FAIL !!!");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Title");
    EXPECT_EQ(boxes.boxes[0].text, "FAIL !!!");
}

// Two workers each append 200 seven-byte lines; a third thread joins them so the GUI thread is
// free to pump, since joining there would block the work it must run; every 7-byte slice must be
// one whole line, 2 * 200 * 7 = 2800 bytes in all.
TEST_F(WindowTest, WorkerCallsRunOnTheGuiThreadInOrderAndWhole) {
    constexpr int kPerThread = 200;
    auto writer = [&](char tag) {
        for (int i = 0; i < kPerThread; ++i) window.ReplaceSel(kLog, std::string(5, tag) + "\r\n");
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    std::atomic<int> finished{0};
    std::thread waiter([&] {
        a.join();
        b.join();
        finished = 1;
    });
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return finished.load() == 1; }));
    waiter.join();
    const std::string log = window.GetDlgItemText(kLog);
    EXPECT_EQ(log.size(), 2u * kPerThread * 7);
    for (std::size_t i = 0; i < log.size(); i += 7) {
        const std::string line = log.substr(i, 7);
        EXPECT_TRUE(line == "aaaaa\r\n" || line == "bbbbb\r\n") << line;
    }
}

// Fields and check boxes are read from a worker without pumping, and the joins return, so these
// reads do not wait for the GUI thread.
TEST_F(WindowTest, AWorkerReadsFieldsAndCheckBoxesWithoutWaitingForTheGuiThread) {
    window.UserEdit(kDigits, "500");
    window.UserClick(kCheck);
    window.SetDlgItemText(kName, "AAA");
    // Nothing pumps the GUI thread while the worker reads: it sees every change made there.
    std::thread worker([&] {
        EXPECT_EQ(window.GetDlgItemInt(kDigits), 500u);
        EXPECT_EQ(window.IsDlgButtonChecked(kCheck), 1);
        EXPECT_EQ(window.GetDlgItemText(kName), "AAA");
    });
    worker.join();
    window.SetDlgItemInt(kDigits, 0);  // as Abort does
    window.CheckDlgButton(kCheck, 0);
    std::thread after([&] {
        EXPECT_EQ(window.GetDlgItemInt(kDigits), 0u);
        EXPECT_EQ(window.IsDlgButtonChecked(kCheck), 0);
    });
    after.join();
    // The log is read through the GUI thread, behind what was queued before.
    std::atomic<bool> read{false};
    std::string log;
    std::thread reader([&] {
        // Enqueue returns without waiting; the log read that follows goes through the GUI thread
        // and runs after the queued ReplaceSel, so it sees the queued line.
        dispatcher.Enqueue([&] { window.ReplaceSel(kLog, "queued\r\n"); });
        log = window.GetDlgItemText(kLog);
        read = true;
    });
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return read.load(); }));
    reader.join();
    EXPECT_EQ(log, "queued\r\n");
    // Once the window is gone, reads are empty.
    window.UserEdit(kDigits, "500");
    dispatcher.Shutdown();
    // After Shutdown a worker's read gives 0 even though the field was just set to "500".
    std::thread late([&] { EXPECT_EQ(window.GetDlgItemInt(kDigits), 0u); });
    late.join();
}

}  // namespace

namespace {

// A shape with the same figure and pen width replaces its earlier copy whatever its colour; after
// 1000 alternating draws the last, i = 999, is red and is the only one left.
TEST_F(WindowTest, AFigureRedrawnInPlaceReplacesItsEarlierCopy) {
    const platform::Pen dash{platform::PenStyle::Dash, 10, 0xFF};
    const platform::EllipseShape blue{82, 225, 142, 285, dash, platform::SolidBrush{0xF5EEEE}};
    platform::EllipseShape red = blue;
    red.pen.color = 0x0000C8;
    for (int i = 0; i < 1000; ++i) window.Draw(i % 2 ? platform::Shape(red) : platform::Shape(blue));
    EXPECT_EQ(window.Overlay(), std::vector<platform::Shape>{red});
    // Other figures, or the same one with a wider pen, stay.
    platform::EllipseShape wider = blue;
    wider.pen.width = 12;
    const platform::LineShape line{80, 222, 140, 282, dash};
    window.Draw(line);
    window.Draw(wider);
    // Blue matches the red copy's figure and width, so the red copy is removed and blue is added
    // at the end, behind line and wider.
    window.Draw(blue);  // covers the red copy, not the wider one
    EXPECT_EQ(window.Overlay(), (std::vector<platform::Shape>{line, wider, blue}));
}

// DrawImage splits the overlay: shapes drawn before it lie under the image and only later ones are
// listed by OverlayAboveImage; both shapes remain in Overlay, and redrawing cross puts its copy
// above the image again.
TEST_F(WindowTest, DrawingsBeforeTheLastImageLieUnderIt) {
    const platform::LineShape cross{80, 222, 140, 282, {platform::PenStyle::Dash, 10, 0xFF}};
    const platform::LineShape later{140, 222, 80, 282, {platform::PenStyle::Dash, 10, 0xFF}};
    window.Draw(cross);
    window.DrawImage(12, 12);
    window.Draw(later);
    ASSERT_EQ(window.Overlay().size(), 2u);
    ASSERT_EQ(window.OverlayAboveImage().size(), 1u);
    EXPECT_EQ(window.OverlayAboveImage()[0], platform::Shape(later));
    window.Draw(cross);  // redrawn over the image: above it again
    EXPECT_EQ(window.OverlayAboveImage().size(), 2u);
    window.Invalidate(true);
    // An erasing Invalidate clears the shapes above the image too.
    EXPECT_TRUE(window.OverlayAboveImage().empty());
}

}  // namespace
