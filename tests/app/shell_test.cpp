// The shell without a window system: which page is set up when, what the
// close box does, and the order and time limit of the shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "resources/resource_ids.h"
#include "tests/support/fake_sensor_library.h"
#include "tests/support/headless_platform.h"
#include "tests/support/page_fixture.h"

namespace {

using namespace std::chrono_literals;

// A view that records what the shell asks of it.
class RecordingView : public app::ShellView {
public:
    // Both references are to members of ShellFixture declared before the view, so they are built
    // before it and destroyed after it.
    explicit RecordingView(const testing_support::FakeSensorLibrary& fake, const platform::Dispatcher& dispatcher)
        : fake_(fake), dispatcher_(dispatcher) {}
    // Records how many SensorOpen calls the fake had seen when the window was shown, so a test can
    // check that showing comes before the page opens the sensor.
    void ShowPageWindow(int index, platform::Window&) override {
        events.push_back("show " + std::to_string(index));
        opensWhenShown.push_back(fake_.CallsNamed("SensorOpen").size());
    }
    void RemovePageWindow(int index) override {
        // The suffix tells whether the dispatcher had already shut down when the window was
        // removed, which lets a test check that shutdown comes first.
        events.push_back("remove " + std::to_string(index) + (dispatcher_.IsShutDown() ? " after shutdown" : ""));
    }
    void EndLoop(int result) override { events.push_back("end " + std::to_string(result)); }

    // One entry per view call in call order, such as "show 1", "remove 0 after shutdown" or "end
    // 2".
    std::vector<std::string> events;
    std::vector<std::size_t> opensWhenShown;

private:
    const testing_support::FakeSensorLibrary& fake_;
    const platform::Dispatcher& dispatcher_;
};

// Members are built in declaration order, so every reference the shell's constructor takes, and
// the counter its stuck callback increments through this, already exists when the shell is made.
struct ShellFixture {
    // Tests that need a stuck thread reported quickly pass a shorter patience than the shell's
    // default.
    explicit ShellFixture(std::chrono::milliseconds patience = app::Shell::kStopPatience)
        : shell(library, dispatcher, boxes, pointer, "Halvard", [this] { ++stuckReports; }, patience) {
        shell.SetView(&view);
    }
    std::size_t Opens() const { return fake.CallsNamed("SensorOpen").size(); }
    // Counts every recorded call that starts with this prefix, whatever its remaining arguments.
    std::size_t Activations() const { return fake.CallsNamed("QRVHT330SetMode(999, 1, 603").size(); }

    testing_support::ScopedWorkingDirectory cwd;
    testing_support::FakeSensorLibrary fake;
    sdk::SensorLibrary library{fake.Module()};
    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    testing_support::RecordingPointer pointer;
    RecordingView view{fake, dispatcher};
    int stuckReports = 0;
    app::Shell shell;  // last: it goes first
};

TEST(Shell, TheInitialPageIsClampedToThePages) {
    // Below 0 becomes page 0 and above the last page becomes page 2: -1 gives 0 and 7 gives 2.
    for (const auto& [asked, current] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}}) {
        ShellFixture f;
        f.shell.OpenPages(asked);
        EXPECT_EQ(f.shell.CurrentPage(), current) << asked;
    }
}

TEST(Shell, APageIsSetUpOnItsFirstActivationOnlyAndActivatedEveryTime) {
    ShellFixture f;
    f.shell.OpenPages(1);
    EXPECT_EQ(f.Opens(), 0u) << "opening the pages sets none up";
    for (int i = 0; i < app::Shell::kPageCount; ++i) EXPECT_FALSE(f.shell.Page(i)->HasWindow()) << i;

    f.shell.Activate(1);
    EXPECT_EQ(f.Opens(), 1u);
    EXPECT_TRUE(f.shell.PageShown(1));
    EXPECT_FALSE(f.shell.Page(0)->HasWindow());
    EXPECT_FALSE(f.shell.Page(2)->HasWindow());
    const std::size_t activations = f.Activations();

    f.shell.Activate(2);
    f.shell.Activate(1);
    // The sequence 1, 2, 1 sets up page 1 once and page 2 once, so there are two opens.
    EXPECT_EQ(f.Opens(), 2u) << "returning to a page does not set it up again";
    // At least two more activations followed, one for page 2 and one for the return to page 1.
    EXPECT_GT(f.Activations(), activations + 1) << "every showing activates the page";
    EXPECT_EQ(f.shell.CurrentPage(), 1);
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"show 1", "show 2"}));
    // When page 1 was shown there had been no opens, and when page 2 was shown there had been one.
    EXPECT_EQ(f.view.opensWhenShown, (std::vector<std::size_t>{0, 1})) << "the view comes before the set-up";

    f.shell.Activate(3);  // no such page: nothing happens
    EXPECT_EQ(f.shell.CurrentPage(), 1);
}

TEST(Shell, TheCloseBoxEndsTheLoopOnceWithTheFirstResult) {
    {
        ShellFixture f;
        f.shell.OpenPages(0);
        f.shell.Activate(0);
        f.shell.Close();
        EXPECT_TRUE(f.shell.Ended());
        EXPECT_EQ(f.shell.Result(), 2);
        EXPECT_EQ(f.view.events, (std::vector<std::string>{"show 0", "end 2"}));
    }
    {
        // OK on a page ends the loop with 1; the close box after it changes nothing.
        ShellFixture f;
        f.shell.OpenPages(2);
        f.shell.Activate(2);
        f.shell.Page(2)->OnOK();
        f.shell.Close();
        EXPECT_EQ(f.shell.Result(), 1);
        EXPECT_EQ(f.view.events, (std::vector<std::string>{"show 2", "end 1"}));
    }
    {
        // Exit on a page ends the loop with 2 the way the close box does.
        ShellFixture f;
        f.shell.OpenPages(1);
        f.shell.Activate(1);
        f.shell.Page(1)->Wnd().UserClick(IDCANCEL);
        EXPECT_EQ(f.shell.Result(), 2);
    }
}

TEST(Shell, ShutdownStopsTheLoopsThenReleasesThePagesInReverseOrderAfterTheirViews) {
    ShellFixture f;
    // The capture waits for a finger until it is aborted.
    f.fake.captureImage = [&f](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) -> int32_t {
        f.fake.WaitForAbort(f.fake.AbortCount() + 1);
        return -1;
    };
    f.shell.OpenPages(0);
    f.shell.Activate(0);
    f.shell.Activate(2);
    // Page 2 uses the IDC_L_ control ids for its buttons.
    f.shell.Page(2)->Wnd().UserClick(IDC_L_GETIMAGE);
    ASSERT_TRUE(f.shell.Page(2)->LoopWorker().Running());

    EXPECT_TRUE(f.shell.ShutDown());
    EXPECT_EQ(f.stuckReports, 0);
    EXPECT_GE(f.fake.AbortCount(), 1);
    // Pages 2 and 0 are removed in that order after the dispatcher stopped; page 1 was never set
    // up, so it has no window to remove.
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"show 0", "show 2", "remove 2 after shutdown",
                                                       "remove 0 after shutdown"}));
    for (int i = 0; i < app::Shell::kPageCount; ++i) EXPECT_EQ(f.shell.Page(i), nullptr) << i;
    EXPECT_TRUE(f.shell.ShutDown()) << "a second shutdown has nothing left to do";
}

TEST(Shell, ALibraryCallThatNeverReturnsIsReportedWithinThePatienceAndKeepsThePages) {
    ShellFixture f(200ms);
    std::atomic<bool> inCapture{false};
    std::atomic<bool> release{false};
    // Lets the capture go however the test ends, before the pages go.
    struct ReleaseOnExit {
        std::atomic<bool>& flag;
        // Because releaseOnExit is declared after f, its destructor runs first, so the capture
        // thread is freed even when an assertion returns early.
        ~ReleaseOnExit() { flag = true; }
    } releaseOnExit{release};
    // A capture that ignores every abort until the test lets it go.
    f.fake.captureImage = [&](uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t) -> int32_t {
        inCapture = true;
        while (!release) std::this_thread::sleep_for(1ms);
        return -1;
    };
    f.shell.OpenPages(1);
    f.shell.Activate(1);
    f.shell.Page(1)->Wnd().UserClick(IDC_GETIMAGE);
    // The shutdown must start only once the capture is really blocked on the worker thread.
    ASSERT_TRUE(f.dispatcher.PumpUntil([&] { return inCapture.load(); }, 5s));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.shell.ShutDown());
    // The bound is far above the 200 ms patience but proves ShutDown does not wait for the
    // capture.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(f.stuckReports, 1);
    EXPECT_NE(f.shell.Page(1), nullptr) << "a page in use by a thread stays";
    // No window is removed while a thread may still use its page.
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"show 1"}));

    release = true;
    // Once the capture returns, a second shutdown can finish and release the page it kept.
    EXPECT_TRUE(f.shell.ShutDown());
    EXPECT_EQ(f.shell.Page(1), nullptr);
}

}  // namespace
