// Finger images in frames of any size: deterministic, centred on the frame,
// never written past the buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "finger_renderer.h"

namespace halvard::fingerprint {
namespace {

constexpr uint64_t kSeed = 77;

Pose QuietPose() {
    Pose p;
    p.noise = 0;  // no grey-level noise: a pixel depends on its place only
    p.rotation = 0.1f;
    p.dx = 5;
    return p;
}

TEST(FingerImages, SameFingerAndPoseGiveTheSameImage) {
    const ImageSize frame{300, 400};
    std::vector<uint8_t> a(frame.Pixels()), b(frame.Pixels());
    Rng rng(1);
    const Pose pose = RandomPose(rng);
    ASSERT_TRUE(RenderFinger(kSeed, 3, pose, 99, frame, a));
    ASSERT_TRUE(RenderFinger(kSeed, 3, pose, 99, frame, b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(RenderFinger(kSeed, 4, pose, 99, frame, b));
    EXPECT_NE(a, b);
}

TEST(FingerImages, TheFingerSitsAtTheFrameCentreWhateverItsSize) {
    // The small frame is the middle of the large one: the same ridges appear there.
    const ImageSize small{254, 356}, large{320, 420};
    const int offX = (large.width - small.width) / 2, offY = (large.height - small.height) / 2;
    std::vector<uint8_t> s(small.Pixels()), l(large.Pixels());
    ASSERT_TRUE(RenderFinger(kSeed, 1, QuietPose(), 5, small, s));
    ASSERT_TRUE(RenderFinger(kSeed, 1, QuietPose(), 5, large, l));
    long diff = 0, dark = 0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            const int sv = s[size_t(y * small.width + x)], lv = l[size_t((y + offY) * large.width + x + offX)];
            diff += std::abs(sv - lv);
            dark += sv < 128;
        }
    EXPECT_GT(dark, long(small.Pixels() / 5));                // ridges were drawn
    EXPECT_LT(double(diff) / double(small.Pixels()), 1.0);  // and in the same places
}

TEST(FingerImages, ABufferTooSmallOrAnEmptyFrameIsNotDrawnInto) {
    const ImageSize frame{64, 48};
    std::vector<uint8_t> buffer(frame.Pixels() - 1, 0xAB);
    EXPECT_FALSE(RenderFinger(kSeed, 1, QuietPose(), 5, frame, buffer));
    EXPECT_EQ(buffer, std::vector<uint8_t>(frame.Pixels() - 1, 0xAB));
    EXPECT_FALSE(RenderFinger(kSeed, 1, QuietPose(), 5, ImageSize{0, 10}, buffer));
    EXPECT_FALSE(RenderFinger(kSeed, 1, QuietPose(), 5, ImageSize{-5, 10}, buffer));
}

}  // namespace
}  // namespace halvard::fingerprint
