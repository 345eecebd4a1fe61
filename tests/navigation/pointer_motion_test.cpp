// Finger motion to pointer motion: reversed and scaled by 4/3 horizontally,
// divided by 12 vertically, truncated toward zero, never wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "navigation/pointer_motion.h"
#include "navigation/touch_indicator.h"

namespace {

using navigation::PointerMotion;
using navigation::PointerMove;

// The int32 extremes serve both as inputs and as the saturated results a move is clamped to.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One finger report (x, y) and the pointer move it must produce.
struct MotionCase {
    std::int32_t x, y;
    PointerMove expected;
};

// Worked examples: (3, 12) gives dx = -(3*4/3) = -4 and dy = 12/12 = 1; (2, 23) gives -8/3 =
// -2.67, truncated to -2, and 23/12 = 1.92, truncated to 1; negative inputs mirror the positive
// ones exactly, so rounding is toward zero and not downward.
TEST(PointerMotion, ScalesAndTruncatesTowardZero) {
    const MotionCase cases[] = {
        {3, 12, {-4, 1}},       {1, 0, {-1, 0}},     {-1, 0, {1, 0}},          {0, 0, {0, 0}},
        {-3, -12, {4, -1}},     {75, 1200, {-100, 100}}, {2, 23, {-2, 1}},     {-2, -23, {2, -1}},
        // Beyond what 32-bit products could hold, still exact.
        {30'000'000, 30'000'000, {-40'000'000, 2'500'000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointerMotion(c.x, c.y), c.expected) << "x=" << c.x << " y=" << c.y;
}

// Twelve is the smallest vertical report that moves one row, in either direction.
TEST(PointerMotion, SmallVerticalMotionDoesNotMoveVertically) {
    for (std::int32_t y = -11; y <= 11; ++y) EXPECT_EQ(PointerMotion(0, y).dy, 0) << "y=" << y;
    EXPECT_EQ(PointerMotion(0, 12).dy, 1);
    EXPECT_EQ(PointerMotion(0, -12).dy, -1);
}

TEST(PointerMotion, ExtremeReportsSaturateInsteadOfWrapping) {
    const MotionCase cases[] = {
        {kMin, kMin, {kMax, -178'956'970}},
        {kMax, kMax, {kMin, 178'956'970}},
        {-1'610'612'735, 0, {2'147'483'646, 0}},  // the last leftward report whose move fits
        {-1'610'612'736, 0, {kMax, 0}},           // 2'147'483'648 does not
        {1'610'612'736, 0, {kMin, 0}},            // exactly the smallest move
        {1'610'612'737, 0, {kMin, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointerMotion(c.x, c.y), c.expected) << "x=" << c.x << " y=" << c.y;
}

// The circle keeps the same 60 by 60 box, dashed pen and light fill in every state; only state 1
// colours the pen blue.
TEST(TouchIndicator, DashedCircleBlueOnlyWhileTouching) {
    const platform::EllipseShape touching = navigation::TouchIndicator(1);
    EXPECT_EQ(touching.left, 82);
    EXPECT_EQ(touching.top, 225);
    EXPECT_EQ(touching.right, 142);
    EXPECT_EQ(touching.bottom, 285);
    EXPECT_EQ(touching.pen, (platform::Pen{platform::PenStyle::Dash, 10, platform::Rgb(0, 0, 255)}));
    ASSERT_TRUE(touching.brush.has_value());
    EXPECT_EQ(touching.brush->color, platform::Rgb(238, 238, 245));
    // States other than 1, including 0 and the byte's ends, differ from the touching circle only
    // in the red pen.
    for (std::uint8_t state : {0, 2, 255}) {
        platform::EllipseShape expected = touching;
        expected.pen.color = platform::Rgb(200, 0, 0);
        EXPECT_EQ(navigation::TouchIndicator(state), expected) << int(state);
    }
}

}  // namespace
