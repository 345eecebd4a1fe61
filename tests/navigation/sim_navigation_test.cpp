// Navigation on each page against the simulated sensor: motion arrives from
// the library's own thread, moves the pointer and draws the indicator, and
// Terminate stops it, without a crash or sanitizer report.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <variant>

#include "navigation/touch_indicator.h"
#include "tests/support/sim_page.h"

namespace {

using pages::PageKind;
using sim_e2e::SimPage;

constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};

// The simulated finger moves at most 4 columns and 48 twelfths of a row per report.
bool PlausibleMove(const std::pair<int, int>& move) {
    return move.first >= -6 && move.first <= 6 && move.second >= -4 && move.second <= 4;
}

void ExpectMotionStopsAfterTerminate(SimPage& p) {
    EXPECT_EQ(p.Run(p.page->Ids().terminateNavigation), "Terminate Navigation Success\r\n");
    const std::size_t moves = p.pointer.Moves().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(p.pointer.Moves().size(), moves);
    p.dispatcher.PumpOnce();
    EXPECT_TRUE(p.Wnd().Overlay().empty()) << "the indicator goes with navigation";
}

TEST(SimNavigation, PlainMotionMovesThePointerOnEveryPage) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(int(kind));
        SimPage p(kind);
        EXPECT_EQ(p.Run(p.page->Ids().startNavigation), "");
        ASSERT_TRUE(p.PumpUntil([&] { return p.pointer.Moves().size() >= 5; }));
        for (const auto& move : p.pointer.Moves()) EXPECT_TRUE(PlausibleMove(move)) << move.first << "," << move.second;
        EXPECT_TRUE(p.Wnd().Overlay().empty());
        ExpectMotionStopsAfterTerminate(p);
    }
}

TEST(SimNavigation, TouchMotionDrawsTheIndicatorOnEveryPage) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(int(kind));
        SimPage p(kind);
        EXPECT_EQ(p.Run(p.page->Ids().startTouchNavigation), "");
        ASSERT_TRUE(p.PumpUntil([&] { return p.pointer.Moves().size() >= 5 && !p.Wnd().Overlay().empty(); }));
        for (const auto& shape : p.Wnd().Overlay()) {
            const auto* circle = std::get_if<platform::EllipseShape>(&shape);
            ASSERT_NE(circle, nullptr);
            EXPECT_TRUE(*circle == navigation::TouchIndicator(1) || *circle == navigation::TouchIndicator(0));
        }
        ExpectMotionStopsAfterTerminate(p);
    }
}

TEST(SimNavigation, RefusedStartIsReportedPerPage) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(int(kind));
        SimPage p(kind);
        sim_e2e::SimControl<void (*)(int32_t)>("halvard_sim_set_device_count")(0);
        const std::string line = p.Run(p.page->Ids().startNavigation);
        // The failure line, then the simulator's own words for the failure.
        const std::string reason = "  reader: simulated sensor: no device (reason 1167)\r\n";
        EXPECT_EQ(line, kind == PageKind::HT420 ? "Start Navigation Fail\r\n" + reason
                                                : "Start Navigation Fail !!!, ErrorCode= 0xA007048F(-1167)\r\n" + reason);
    }
}

}  // namespace
