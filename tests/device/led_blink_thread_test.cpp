// The HT420 page's software blink: LEDBlink starts a thread that switches the
// LED on and off through control code 991, and stops and joins it again.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::PageFixture;

// Records the arguments of every code 991 call; each call holds the LED for a
// millisecond, as a library paces the thread.
class LedStateRecorder {
public:
    // hold comes from p1, first and state from the two bytes p2 points to; the defaulted ==
    // compares all three.
    struct Call {
        int32_t hold;
        uint8_t first, state;
        bool operator==(const Call&) const = default;
    };

    void Attach(PageFixture& f) {
        // Only code 991 is recorded and answered with 1; other codes return nullopt.
        f.fake.setMode = [this](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
            if (code != 991) return std::nullopt;
            const auto* bytes = static_cast<const uint8_t*>(p2);
            {
                // The blink thread appends while the test thread reads through Calls, so both take
                // the mutex.
                std::lock_guard lock(mutex_);
                calls_.push_back({*static_cast<int32_t*>(p1), bytes[0], bytes[1]});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        };
    }
    // Returns a copy made under the lock, so the caller can read it while the thread keeps
    // appending.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits without pumping the GUI thread: the blink thread must not need it.
    bool WaitForCalls(std::size_t n) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Calls().size() < n) {
            // Gives up after 20 seconds so a stuck thread fails the assertion instead of hanging.
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

TEST(SoftwareBlink, TogglesTheLedUntilStoppedAndJoinsTheThread) {
    PageFixture f(PageKind::HT420);
    f.Open();
    LedStateRecorder recorder;
    recorder.Attach(f);

    f.Click(IDC_LED_BLINK);
    EXPECT_TRUE(f.page->BlinkWorker().Running());
    // The same button starts and stops, so it stays enabled while the blink runs.
    EXPECT_TRUE(f.Enabled(IDC_LED_BLINK));
    ASSERT_TRUE(recorder.WaitForCalls(4));

    f.Click(IDC_LED_BLINK);
    // Running is already false right after the second click, because the stop joins the thread
    // before returning.
    EXPECT_FALSE(f.page->BlinkWorker().Running()) << "the stop waits for the thread";
    EXPECT_TRUE(f.Enabled(IDC_LED_BLINK));
    const auto calls = recorder.Calls();
    // Waits 20 ms, far longer than the 1 ms per call, so a call after the stop would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.Calls().size(), calls.size()) << "no call after the stop";

    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], (LedStateRecorder::Call{250, 0, uint8_t(i % 2 == 0 ? 1 : 0)})) << "call " << i;
    // The blink is done in software, with no LedBlink call to the library and nothing about the
    // LED in the log.
    EXPECT_TRUE(f.fake.CallsNamed("LedBlink").empty());
    EXPECT_EQ(f.Log().find("LED"), std::string::npos);
}

TEST(SoftwareBlink, PressingAgainStartsAFreshThreadWithTheLedOn) {
    PageFixture f(PageKind::HT420);
    f.Open();
    LedStateRecorder recorder;
    recorder.Attach(f);
    f.Click(IDC_LED_BLINK);
    ASSERT_TRUE(recorder.WaitForCalls(1));
    f.Click(IDC_LED_BLINK);
    // Calls of the first run, counted after its stop, so the new run's calls start at this index.
    const std::size_t firstRun = recorder.Calls().size();
    f.Click(IDC_LED_BLINK);
    ASSERT_TRUE(recorder.WaitForCalls(firstRun + 2));
    f.Click(IDC_LED_BLINK);
    const auto calls = recorder.Calls();
    EXPECT_EQ(calls[firstRun].state, 1);
    EXPECT_EQ(calls[firstRun + 1].state, 0);
}

TEST(SoftwareBlink, StoppingThePageWorkersEndsARunningBlink) {
    PageFixture f(PageKind::HT420);
    f.Open();
    LedStateRecorder recorder;
    recorder.Attach(f);
    f.Click(IDC_LED_BLINK);
    ASSERT_TRUE(recorder.WaitForCalls(1));
    // The page's workers are stopped after the dispatcher, and that alone must leave the blink
    // thread stopped.
    f.dispatcher.Shutdown();
    f.page->StopWorkers();
    EXPECT_FALSE(f.page->BlinkWorker().Running());
}

}  // namespace
