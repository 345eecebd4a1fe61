// The Collect Impressions dialog over a page with the scripted library: its
// captures run on the page's worker and come back to the GUI thread; closing
// it aborts a waiting capture and drops the answer; and the main window does
// not open it while the page's own loop holds the reader.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/qt/base_dialog.h"
#include "app/qt/collect_dialog.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_module_abi.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/support/page_fixture.h"

namespace {

namespace fs = std::filesystem;
using collect::SessionState;

using qt_test::PumpUntil;

int32_t Aborted() { return static_cast<int32_t>(0xA0070000u | HSR_Aborted); }

class CollectDialogTest : public testing::Test {
protected:
    CollectDialogTest() {
        page_.fake.imageWidth = 32;
        page_.fake.imageHeight = 40;
        page_.Open();
        settings_.folder = QString::fromStdString((page_.cwd.Path() / "set").string());
        settings_.plan = {101, 2, 3};
        settings_.gate = {0, false};  // the scripted picture is no finger
    }
    testing_support::PageFixture page_{pages::PageKind::KV560};
    CollectDialogSettings settings_;
};

TEST_F(CollectDialogTest, CollectsOnThePagesWorkerAndLeavesThePageAlone) {
    const std::string log = page_.Log();
    CollectImpressionsDialog dialog(*page_.page, settings_);
    dialog.Start();
    ASSERT_TRUE(PumpUntil([&] { return dialog.Session().State() == SessionState::Paused; }));
    EXPECT_EQ(dialog.Session().Next(), (collect::ImpressionSlot{102, 1}));
    dialog.Start();
    ASSERT_TRUE(PumpUntil([&] { return dialog.Session().State() == SessionState::Finished; }));
    EXPECT_TRUE(dialog.Session().Complete());
    // A complete collection offers its evaluation.
    QPushButton* evaluate = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Evaluate...")) evaluate = b;
    ASSERT_NE(evaluate, nullptr);
    EXPECT_FALSE(evaluate->isHidden());
    EXPECT_FALSE(dialog.EvaluateAsked());
    for (const char* name : {"101_1.png", "101_3.png", "102_3.png", "collection.csv"})
        EXPECT_TRUE(fs::exists(page_.cwd.Path() / "set" / name)) << name;
    EXPECT_EQ(page_.Log(), log);
    EXPECT_TRUE(page_.Enabled(IDC_GETIMAGE));
    EXPECT_TRUE(PumpUntil([&] { return !page_.page->LoopWorker().Running(); }));
}

TEST_F(CollectDialogTest, ClosingAbortsAWaitingCaptureAndDropsItsAnswer) {
    // The reader waits for a finger until it is aborted.
    auto& fake = page_.fake;
    fake.captureImage = [&fake](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) {
        fake.WaitForAbort(fake.AbortCount() + 1);
        return Aborted();
    };
    {
        CollectImpressionsDialog dialog(*page_.page, settings_);
        dialog.Start();
        ASSERT_TRUE(PumpUntil([&] { return !fake.CallsNamed("CaptureImage").empty(); }));
        EXPECT_EQ(dialog.Session().State(), SessionState::Capturing);
        dialog.reject();
        EXPECT_EQ(fake.AbortCount(), 1);
    }
    // The answer arrives for a dialog that is gone; the page's worker is free again.
    ASSERT_TRUE(PumpUntil([&] { return !page_.page->LoopWorker().Running(); }));
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(page_.cwd.Path() / "set" / "101_1.png"));
}

using qt_test::MainWindow;

TEST(CollectImpressionsCommand, TheDialogGoesWhenAPageEndsTheWindowsLoop) {
    MainWindow w;
    bool dialogShown = false, stuck = false;
    QTimer::singleShot(0, [&] {
        dialogShown = qobject_cast<CollectImpressionsDialog*>(QApplication::activeModalWidget()) != nullptr;
        w.shell.EndLoop(2);  // as a page's Exit, which a screen reader can press behind the dialog
    });
    QTimer::singleShot(5000, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            stuck = true;
            dialog->close();
        }
    });
    w.sheet->CollectImpressions();
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(stuck) << "the dialog stayed after the window's loop ended";
}

TEST(CollectImpressionsCommand, WaitsForThePagesOwnLoopToEnd) {
    MainWindow w;
    auto& fake = w.fake;
    fake.captureImage = [&fake](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) {
        fake.WaitForAbort(1);
        return Aborted();
    };
    pages::CBasePage& page = *w.shell.Page(1);
    page.Wnd().UserClick(IDC_GETIMAGE);
    ASSERT_TRUE(w.dispatcher.PumpUntil([&] { return !fake.CallsNamed("CaptureImage").empty(); }, std::chrono::seconds(10)));
    w.sheet->CollectImpressions();  // a dialog would block the page's Abort: a message instead
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_NE(w.boxes.boxes[0].text.find("press Abort on the page"), std::string::npos);
    page.Wnd().UserClick(IDC_ABORT);
    EXPECT_TRUE(w.dispatcher.PumpUntil([&] { return !page.LoopWorker().Running(); }, std::chrono::seconds(10)));
    EXPECT_EQ(w.sheet->CollectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
}

}  // namespace
