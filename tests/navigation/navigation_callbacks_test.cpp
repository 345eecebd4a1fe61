// The navigation callbacks as the library calls them: from a thread of its
// own, also while the GUI thread waits in NavigationStop for that thread.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/drawing.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::PageFixture;
using Moves = std::vector<std::pair<int, int>>;

platform::EllipseShape Indicator(platform::ColorRef outline) {
    return {82, 225, 142, 285, platform::Pen{platform::PenStyle::Dash, 10, outline},
            platform::SolidBrush{platform::Rgb(238, 238, 245)}};
}
const platform::Shape kBlue = Indicator(platform::Rgb(0, 0, 255));
const platform::Shape kRed = Indicator(platform::Rgb(200, 0, 0));

// Runs fn on a thread of its own, as the library does, and waits for it.
template <typename Fn> void OnLibraryThread(Fn fn) { std::thread(std::move(fn)).join(); }

TEST(NavigationCallbacks, TouchReportsDrawTheIndicatorAndMoveThePointerOnEveryPage) {
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement, PageKind::HT420}) {
        SCOPED_TRACE(int(kind));
        PageFixture f(kind);
        f.Open();
        f.Click(f.page->Ids().startTouchNavigation);
        const auto report = f.fake.touchCallback;
        void* const page = f.fake.touchContext;
        ASSERT_NE(report, nullptr);
        struct RecordDrawings : platform::WindowObserver {
            std::vector<platform::Shape> drawn;
            void OnShapeDrawn(const platform::Shape& shape) override { drawn.push_back(shape); }
        } drawings;
        f.page->Wnd().AddObserver(&drawings);
        std::thread library([&] {
            report(1, 3, 12, page);
            report(2, 0, 0, page);  // any state but 1 is "not touching"; no motion still moves
            report(0, -3, -12, page);
        });
        const bool drawn = f.PumpUntil([&] { return drawings.drawn.size() == 3; });
        library.join();
        f.page->Wnd().RemoveObserver(&drawings);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawings.drawn, (std::vector<platform::Shape>{kBlue, kRed, kRed}));
        // Each indicator is drawn over the last one: the page keeps only the newest.
        EXPECT_EQ(f.page->Wnd().Overlay(), (std::vector<platform::Shape>{kRed}));
        EXPECT_EQ(f.pointer.Moves(), (Moves{{-4, 1}, {0, 0}, {4, -1}}));
    }
}

TEST(NavigationCallbacks, PlainReportsMoveThePointerWithoutContextOrDrawing) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.Click(IDC_START_NAVIGATION);
    const auto report = f.fake.navigationCallback;
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(f.fake.navigationContext, nullptr);
    OnLibraryThread([&] {
        report(3, 12, nullptr);
        report(1, 11, nullptr);
        report(-2'147'483'647 - 1, 0, nullptr);
    });
    f.dispatcher.PumpOnce();
    EXPECT_EQ(f.pointer.Moves(), (Moves{{-4, 1}, {-1, 0}, {2'147'483'647, 0}}));
    EXPECT_TRUE(f.page->Wnd().Overlay().empty());
}

// The library stops navigation by joining its reporting thread. A report in
// flight at that moment must finish without the GUI thread, which is waiting
// in the stop; and its indicator must not stay on the page after Terminate.
TEST(NavigationCallbacks, ReportDuringStopNeitherBlocksNorLeavesTheIndicator) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.Click(IDC_START_TOUCH_NAVIGATION);
    const auto report = f.fake.touchCallback;
    void* const page = f.fake.touchContext;
    bool reportReturned = false;
    f.fake.navigationStop = [&] {
        std::promise<void> delivered;
        auto done = delivered.get_future();
        std::thread library([&] {
            report(1, 3, 12, page);
            delivered.set_value();
        });
        reportReturned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!reportReturned) f.dispatcher.Shutdown();  // frees a report stuck waiting for this thread
        library.join();
        return 0;
    };
    f.Click(IDC_TERMINATE_NAVIGATION);
    ASSERT_TRUE(reportReturned);
    EXPECT_EQ(f.pointer.Moves(), (Moves{{-4, 1}}));
    EXPECT_TRUE(f.Log().ends_with("Terminate Navigation Success\r\n"));
    f.dispatcher.PumpOnce();
    EXPECT_TRUE(f.page->Wnd().Overlay().empty());
}

TEST(NavigationCallbacks, StartErasesAnIndicatorLeftOnThePage) {
    PageFixture f(PageKind::HT420);
    f.Open();
    f.page->Wnd().Draw(kBlue);
    f.Click(IDC_START_NAVIGATION);
    EXPECT_TRUE(f.page->Wnd().Overlay().empty());
}

}  // namespace
