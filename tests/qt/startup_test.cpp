// Start-up through the real dialog and main window: which page opens, which
// pages are set up when, and how the main window's loop ends.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/qt/about_dialog.h"
#include "app/qt/calder_app.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_library.h"
#include "tests/support/fake_sensor_library.h"
#include "tests/support/page_fixture.h"

namespace {

// Untouched leaves the dialog's default choice, KV560 clicks that radio, Neither clears both
// radios in the model, and Cancel presses Cancel instead of OK.
enum class Pick { Untouched, KV560, Neither, Cancel };

// One run of the whole application over a fake sensor library, in its own working directory; Start
// fills the three result fields after InitInstance returns.
struct AppRun {
    testing_support::ScopedWorkingDirectory cwd;
    testing_support::FakeSensorLibrary fake;
    // Built from fake.Module(), so fake must stay declared above it: members are constructed in
    // declaration order.
    sdk::SensorLibrary library{fake.Module()};
    int status = -1;
    bool mainWindowShown = false;
    int loopResult = 0;

    // Starts the application, picks in the start-up dialog, then hands the running main window to inspect.
    void Start(Pick pick, const std::function<void(CCalderApp&)>& inspect = {}) {
        CCalderApp::Hooks hooks;
        // With Neither, both radios are cleared before OK is pressed, and the first test expects
        // the HT420 page (index 0) to open anyway.
        hooks.onDeviceSelectShown = [pick](CDeviceSelectDialog& dialog) {
            platform::Window& model = dialog.Model();
            if (pick == Pick::KV560) model.UserClick(IDC_RADIO_KV560);
            if (pick == Pick::Neither) {
                model.CheckDlgButton(IDC_RADIO_HT420, 0);
                model.CheckDlgButton(IDC_RADIO_KV560, 0);
            }
            // Pressed as the engineer would: through the button widgets.
            const int button = pick == Pick::Cancel ? IDCANCEL : IDOK;
            static_cast<QPushButton*>(dialog.View().ControlWidget(button))->click();
        };
        // The inspection runs first and the Exit click last, because that click ends the loop that
        // InitInstance is waiting in; the null check skips the click when the current page has no
        // view.
        hooks.onMainWindowShown = [inspect](CCalderApp& app) {
            if (inspect) inspect(app);
            // Exit on the current page ends the loop.
            auto* view = app.Sheet()->PageView(app.Sheet()->Tabs()->currentIndex());
            if (view) static_cast<QPushButton*>(view->ControlWidget(IDCANCEL))->click();
        };
        // Both hooks run inside InitInstance, so the results are read only after it returns.
        CCalderApp app(library, hooks);
        status = app.InitInstance();
        mainWindowShown = app.MainWindowShown();
        loopResult = app.LoopResult();
    }
    // SensorOpen calls the fake has recorded so far, used as the count of pages set up.
    std::size_t Opens() const { return fake.CallsNamed("SensorOpen").size(); }
};

// Untouched and Neither must open page 0 and KV560 page 1; only that page has a window, SensorOpen
// is called once, the loop ends with 2 and InitInstance returns 0.
TEST(Startup, TheChoiceOpensItsPageAndOnlyThatPageIsSetUp) {
    struct Case {
        Pick pick;
        int page;
    };
    // Cancel is left out here because it never shows the main window, so no inspection would run.
    for (const Case c : {Case{Pick::Untouched, 0}, Case{Pick::KV560, 1}, Case{Pick::Neither, 0}}) {
        SCOPED_TRACE(int(c.pick));
        AppRun run;
        int current = -1;
        std::vector<bool> windows;
        QStringList captions;
        run.Start(c.pick, [&](CCalderApp& app) {
            current = app.Sheet()->Tabs()->currentIndex();
            for (int i = 0; i < 3; ++i) {
                windows.push_back(app.Page(i)->HasWindow());
                captions << app.Sheet()->Tabs()->tabText(i);
            }
        });
        EXPECT_EQ(current, c.page);
        EXPECT_EQ(captions, QStringList({"HT420", "KV560", "KV560 Attunement"}));
        // Exactly the chosen page has a window; for KV560 the expected pattern is false, true,
        // false.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(windows[std::size_t(i)], i == c.page) << "page " << i;
        EXPECT_EQ(run.Opens(), 1u);
        EXPECT_TRUE(run.mainWindowShown);
        EXPECT_EQ(run.loopResult, 2);
        EXPECT_EQ(run.status, 0);
    }
}

// Cancel must return status 0 with no main window and without the fake recording a single call.
TEST(Startup, CancelEndsWithoutAWindowOrASensorCall) {
    AppRun run;
    run.Start(Pick::Cancel);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.mainWindowShown);
    EXPECT_TRUE(run.fake.Calls().empty());
}

// Opens goes from 1 to 2 when the Attunement tab is first shown and stays 2 when it is shown
// again, while the fake's total call count still grows, so set-up runs once and activation runs on
// every showing.
TEST(Startup, APageIsSetUpTheFirstTimeItIsShownAndActivatedEveryTime) {
    AppRun run;
    std::size_t opensAtStart = 0, opensAfterSwitch = 0, opensAfterReturn = 0;
    std::string attunementLog;
    std::size_t activations = 0, activationsAfterReturn = 0;
    run.Start(Pick::Untouched, [&](CCalderApp& app) {
        opensAtStart = run.Opens();
        app.Sheet()->Tabs()->setCurrentIndex(2);
        opensAfterSwitch = run.Opens();
        attunementLog = app.Page(2)->Wnd().Get(IDC_OUTPUT).text;
        ASSERT_NE(app.Sheet()->PageView(2), nullptr);
        activations = run.fake.Calls().size();
        app.Sheet()->Tabs()->setCurrentIndex(0);
        app.Sheet()->Tabs()->setCurrentIndex(2);
        opensAfterReturn = run.Opens();
        activationsAfterReturn = run.fake.Calls().size();
        // The log after the return must begin with the text written at set-up, so showing the page
        // again adds to the log instead of replacing it.
        EXPECT_EQ(app.Page(2)->Wnd().Get(IDC_OUTPUT).text.substr(0, attunementLog.size()), attunementLog);
        // The KV560 page was never shown, so it must still have no window.
        EXPECT_FALSE(app.Page(1)->HasWindow());
    });
    EXPECT_EQ(opensAtStart, 1u);
    EXPECT_EQ(opensAfterSwitch, 2u);
    EXPECT_EQ(opensAfterReturn, 2u);
    EXPECT_FALSE(attunementLog.empty()) << "the set-up writes into the page's log";
    EXPECT_GT(activationsAfterReturn, activations) << "each showing activates the page again";
}

TEST(Startup, TabsAreChosenAndShownChosenThroughTheAccessibilityInterface) {
    AppRun run;
    std::vector<bool> selectedBefore, selectedAfter;
    bool attunementSetUp = false;
    QString name;
    run.Start(Pick::Untouched, [&](CCalderApp& app) {
        // The tab bar's accessible children are its three tabs, in tab order.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(app.Sheet()->Tabs()->tabBar());
        ASSERT_EQ(bar->childCount(), 3);
        for (int i = 0; i < 3; ++i) selectedBefore.push_back(bar->child(i)->state().selected);
        QAccessibleInterface* attunement = bar->child(2);
        name = attunement->text(QAccessible::Name);
        EXPECT_EQ(attunement->role(), QAccessible::PageTab);
        EXPECT_EQ(bar->indexOfChild(attunement), 2);
        // Pressing the third tab through its action interface must select it alone and set up its
        // page, just as a click does.
        attunement->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        for (int i = 0; i < 3; ++i) selectedAfter.push_back(bar->child(i)->state().selected);
        attunementSetUp = app.Page(2)->HasWindow() && app.Sheet()->PageView(2) != nullptr;
    });
    EXPECT_EQ(name, QStringLiteral("KV560 Attunement"));
    EXPECT_EQ(selectedBefore, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(selectedAfter, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(attunementSetUp);
}

// close() is expected to return false, so the window refuses the close, yet the loop still ends
// with the same result 2 as pressing Exit.
TEST(Startup, TheCloseBoxEndsTheLoopLikeExit) {
    AppRun run;
    bool closed = false;
    run.Start(Pick::KV560, [&](CCalderApp& app) { closed = !app.Sheet()->close(); });
    EXPECT_TRUE(closed) << "the window stays until the pages are released";
    EXPECT_EQ(run.loopResult, 2);
    EXPECT_EQ(run.status, 0);
}

TEST(Startup, HelpMenuOpensTheAboutBox) {
    AppRun run;
    QString title, version;
    run.Start(Pick::Untouched, [&](CCalderApp& app) {
        QAction* about = app.Sheet()->AboutAction();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->text(), QStringLiteral("&About Halvard..."));
        // The About box is modal, so this check is queued before trigger() and runs inside the
        // box's own event loop; its OK click ends that loop and lets trigger() return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            version = box->View().Model().Get(IDC_ABOUT_VERSION).text.c_str();
            static_cast<QPushButton*>(box->View().ControlWidget(IDOK))->click();
        });
        about->trigger();
    });
    EXPECT_EQ(title, QStringLiteral("About Halvard"));
    EXPECT_EQ(version, QStringLiteral("Halvard Version 1.1"));
    EXPECT_EQ(run.loopResult, 2);
}

}  // namespace

namespace {

// Builds the shell and main window directly, without the application: page 1 is opened and
// activated and gets one log line, then the log is saved once to a writable path and once to a
// missing folder.
TEST(MainWindow, SaveLogWritesTheCurrentPagesLogOrSaysWhyNot) {
    testing_support::ScopedWorkingDirectory cwd;
    testing_support::FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    testing_support::RecordingPointer pointer;
    app::Shell shell(library, dispatcher, boxes, pointer, "Halvard");
    shell.OpenPages(1);
    CBaseDialog sheet(shell, dispatcher, boxes);
    shell.Activate(1);
    pages::CBasePage& page = *shell.Page(1);
    const auto log = [&page] { return page.Wnd().Get(IDC_OUTPUT).text; };
    page.AppendLog("line\r\n");
    QAction* save = sheet.SaveLogAction();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_TRUE(save->isEnabled());

    sheet.SaveLogTo(QStringLiteral("report.txt"));
    // Read in binary so the page's "\r\n" line endings compare byte for byte with the log text.
    std::ifstream in("report.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), log());
    EXPECT_TRUE(boxes.boxes.empty());

    const std::string before = log();
    sheet.SaveLogTo(QStringLiteral("no such folder/report.txt"));
    // A failed save shows exactly one box, titled with the application's name and naming the path
    // it could not write.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, std::string(res::LoadString(IDS_APP_TITLE)));
    EXPECT_NE(boxes.boxes[0].text.find("no such folder/report.txt"), std::string::npos) << boxes.boxes[0].text;
    // The failure is reported only in the box: the page's log is left exactly as it was.
    EXPECT_EQ(log(), before);
}

}  // namespace
