// The main window's status bar (the current page's last image, for the eye
// and for screen readers) and File > Save Report.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/qt/base_dialog.h"
#include "app/qt/image_status.h"
#include "quality/image_checks.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"
#include "tests/qt/main_window_fixture.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The main window, with its pages' session records and status bar at hand.
struct Window : qt_test::MainWindow {
    report::SessionRecord& Record(int index) { return shell.Page(index)->State().record; }
    QString StatusLine() const { return sheet->ImageStatusLine()->text(); }
    // Runs the GUI thread's events until the status bar shows `line`.
    bool WaitForStatus(const QString& line) {
        return qt_test::PumpUntil([&] { return StatusLine() == line; }, std::chrono::seconds(5));
    }
};

report::CaptureEntry Capture(int quality) {
    report::CaptureEntry entry;
    entry.time = report::Clock::now();
    entry.frameRate = 250;
    entry.checks = {256, 360, 13.0, 18.3, 0.62, 147.5, 60, 200, 0.71, 41, {}, {}, quality};
    return entry;
}

TEST(StatusBar, ShowsTheCurrentPagesLastImageForTheEyeAndForScreenReaders) {
    Window w;
    EXPECT_EQ(w.StatusLine(), "No image yet");
    const report::CaptureEntry entry = Capture(78);
    const QString line = QString::fromStdString(halvard::quality::StatusText(entry.checks));
    // Recorded on another thread, as the capture loop does.
    std::thread([&] { w.Record(1).AddCapture(entry); }).join();
    ASSERT_TRUE(w.WaitForStatus(line)) << w.StatusLine().toStdString();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w.sheet->ImageStatusLine());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Last image");
    EXPECT_EQ(accessible->text(QAccessible::Value), line);
    EXPECT_EQ(accessible->text(QAccessible::Description), line);
    ASSERT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), line);

    // A capture that brings no image blanks the page's picture: the line says why, until the next image.
    report::CaptureEntry failed;
    failed.failure = "0xA0070601(-1537); transfer timed out";
    std::thread([&] { w.Record(1).AddCapture(failed); }).join();
    EXPECT_TRUE(w.WaitForStatus("Last capture failed: 0xA0070601(-1537); transfer timed out")) << w.StatusLine().toStdString();
    std::thread([&] { w.Record(1).AddCapture(entry); }).join();
    ASSERT_TRUE(w.WaitForStatus(line)) << w.StatusLine().toStdString();

    // It follows the tab: the HT420 page has no image yet, and back again.
    w.sheet->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(w.StatusLine(), "No image yet");
    w.sheet->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(w.StatusLine(), line);
    // Another page's captures do not show while it is not the current one.
    w.Record(0).AddCapture(Capture(12));
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w.StatusLine(), line);

    // An image handed over as the capture loop does: checked on the record's own thread.
    std::vector<std::uint8_t> ridges(64 * 96);
    for (std::size_t i = 0; i < ridges.size(); ++i) ridges[i] = std::uint8_t(128 + 100 * std::sin(double(i % 64 + i / 64) * 0.7));
    w.Record(1).QueueCapture(Capture(0), std::nullopt, report::ImageToCheck{ridges, 64, 96, 500, 20});
    const auto checked = halvard::quality::CheckImage(ridges, 64, 96, 500, 20);
    ASSERT_GT(checked.quality, 0);
    EXPECT_TRUE(w.WaitForStatus(QString::fromStdString(halvard::quality::StatusText(checked)))) << w.StatusLine().toStdString();

    // Clear starts a new session.
    w.shell.Page(1)->OnCommand(IDC_CLEAR, platform::Notification::Clicked);
    EXPECT_TRUE(w.WaitForStatus("No image yet"));
}

TEST(SaveReport, WritesTheCurrentPagesReportAndCsvOrSaysWhyNotLosingNothing) {
    Window w;
    QAction* save = w.sheet->SaveReportAction();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    auto saved = Capture(80);
    saved.savedBitmap = "0005.bmp";
    w.Record(1).AddCapture(saved, report::Thumbnail{2, 2, {0, 255, 255, 0}});
    w.Record(1).AddCapture(Capture(40));

    w.sheet->SaveReportTo(QStringLiteral("session.html"));
    EXPECT_TRUE(w.boxes.boxes.empty());
    const std::string html = ReadFile("session.html");
    EXPECT_NE(html.find("<dd>KV560</dd>"), std::string::npos);
    EXPECT_NE(html.find("<td>0005.bmp</td>"), std::string::npos);
    EXPECT_NE(html.find("session.csv"), std::string::npos);
    std::size_t pictures = 0;
    for (auto at = html.find("<img src=\"data:image/png;base64,"); at != std::string::npos;
         at = html.find("<img src=\"data:image/png;base64,", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 4u + 1u);  // four charts, one saved image
    const std::string csv = ReadFile("session.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

    const auto before = w.Record(1).Snapshot().totals.captures;
    w.sheet->SaveReportTo(QStringLiteral("no such folder/session.html"));
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].caption, std::string(res::LoadString(IDS_APP_TITLE)));
    EXPECT_NE(w.boxes.boxes[0].text.find("no such folder/session.csv: No such file or directory"), std::string::npos)
        << w.boxes.boxes[0].text;
    EXPECT_EQ(w.Record(1).Snapshot().totals.captures, before);
    EXPECT_EQ(ReadFile("session.html"), html);
}

}  // namespace
