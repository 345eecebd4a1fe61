// The application icon: a transparent-cornered tile with a light fingerprint
// on a dark ground, at every size the shell asks for.
#include <gtest/gtest.h>

#include <cstdint>

#include "resources/app_icon.h"

namespace {

int Alpha(std::uint32_t p) { return int(p >> 24); }
int Brightness(std::uint32_t p) { return (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF)) / 3; }

TEST(AppIcon, TileWithLightRidgesOnDarkGroundAtEverySize) {
    for (int size : {16, 24, 32, 48, 64, 256}) {
        SCOPED_TRACE(size);
        const auto icon = res::AppIconArgb(size);
        ASSERT_EQ(icon.size(), std::size_t(size) * size);
        auto at = [&](int x, int y) { return icon[std::size_t(y) * size + x]; };
        // Rounded corners are see-through; the middle of each edge is covered.
        EXPECT_EQ(Alpha(at(0, 0)), 0);
        EXPECT_EQ(Alpha(at(size - 1, size - 1)), 0);
        EXPECT_EQ(Alpha(at(size / 2, size / 8)), 255);
        int ridge = 0, ground = 0;
        for (auto p : icon) {
            if (Alpha(p) != 255) continue;
            if (Brightness(p) > 200) ++ridge;
            if (Brightness(p) < 110) ++ground;
        }
        // Both the fingerprint and the ground take a real share of the tile.
        EXPECT_GT(ridge, size * size / 25);
        EXPECT_GT(ground, size * size / 5);
    }
}

TEST(AppIcon, SizesOutOfRangeGiveNothing) {
    EXPECT_TRUE(res::AppIconArgb(0).empty());
    EXPECT_TRUE(res::AppIconArgb(-5).empty());
    EXPECT_TRUE(res::AppIconArgb(res::kMaxIconSize + 1).empty());
    EXPECT_EQ(res::AppIconArgb(1).size(), 1u);
}

}  // namespace
