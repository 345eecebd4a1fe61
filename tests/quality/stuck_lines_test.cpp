// Stuck rows and columns: every added one is found, at its picture row or
// column, and nothing else is, on clean fingers, padded frames and blank ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "finger_frames.h"
#include "quality/image_checks.h"
#include "rng.h"

namespace halvard::quality::test {
namespace {

// Turns the picture into capture order at 500 dpi. The minutiae count is only passed through to
// the figures.
ImageChecks Check(const Picture& p, int minutiae = 30) { return CheckImage(CaptureBuffer(p), p.width, p.height, kDpi, minutiae); }

// Fingers in the poses the simulated sensor draws them in.
std::vector<Picture> Fingers(int count) {
    std::vector<Picture> fingers;
    // Seed 7 gives the same poses on every run. Each pose draws from the shared generator, so
    // finger f's pose depends on the draws made before it.
    fingerprint::Rng rng(7);
    for (int f = 0; f < count; ++f) fingers.push_back(RenderFinger(f, fingerprint::RandomPose(rng)));
    return fingers;
}

// Fingers as the simulated sensor draws them when a capture goes wrong.
std::vector<Picture> FaultyFingers() {
    std::vector<Picture> fingers;
    // Two fingers per fault make eight pictures, drawn from a seed separate from the clean
    // fingers.
    fingerprint::Rng rng(11);
    using Fault = fingerprint::PoseFault;
    for (Fault fault : {Fault::Wet, Fault::PoorQuality, Fault::TooShort, Fault::TooRight})
        for (int f = 0; f < 2; ++f) fingers.push_back(RenderFinger(f, fingerprint::RandomPose(rng, fault)));
    return fingers;
}

TEST(StuckLinesTest, NoneOnCleanFingersPaddedFramesAndBlankFrames) {
    std::vector<Picture> fingers = Fingers(12);
    for (Picture& faulty : FaultyFingers()) fingers.push_back(std::move(faulty));
    for (const Picture& finger : fingers) {
        // Check runs a second time only to print the figures when the expectation fails.
        EXPECT_FALSE(Check(finger).HasDefects()) << StatusText(Check(finger));
        // The libfprint module's frame, and one that leaves odd padding.
        for (const auto& [w, h] : {std::pair{384, 512}, std::pair{301, 377}}) {
            const ImageChecks padded = Check(PlaceCentred(finger, w, h));
            EXPECT_FALSE(padded.HasDefects()) << w << " x " << h << ": " << StatusText(padded);
        }
    }
    // Smooth pictures, where neighbouring lines come closest to each other.
    for (int finger = 0; finger < 4; ++finger) {
        fingerprint::Pose noiseless = CentredPose();
        // With the renderer's noise off, neighbouring lines are as alike as the renderer makes
        // them, which is the hardest case for telling real repeats apart.
        noiseless.noise = 0;
        Picture smooth = RenderFinger(finger, noiseless);
        // The blurs pile up on the same picture: radius 0 changes nothing, then 2 is applied, then
        // 4 on top of it.
        for (int radius = 0; radius <= 4; radius += 2) {
            BoxBlur(smooth, radius);
            EXPECT_FALSE(Check(smooth).HasDefects()) << "finger " << finger << ", blur " << radius << ": " << StatusText(Check(smooth));
        }
    }
    // Neither blank picture has a finger: one is pure white, the other a noisy grey background.
    // Both must report no area, no quality and no stuck line.
    Picture white{256, 360, std::vector<uint8_t>(256 * 360, 255)};
    Picture background = white;
    std::fill(background.pixels.begin(), background.pixels.end(), uint8_t{232});
    AddNoise(background, 6, 3);
    for (const Picture& blank : {white, background}) {
        const ImageChecks c = Check(blank);
        EXPECT_FALSE(c.HasDefects());
        EXPECT_EQ(c.areaShare, 0);
        EXPECT_EQ(c.quality, 0);
    }
}

// Name labels failures, add applies the fault at one line index, and row says whether the fault
// must appear in stuckRows or stuckColumns.
struct LineFault {
    std::string name;
    std::function<void(Picture&, int)> add;
    bool row;
};

TEST(StuckLinesTest, FindsEachKindOfFaultAtItsPictureLine) {
    const std::vector<LineFault> faults = {
        {"dead black row", [](Picture& p, int at) { StickRow(p, at, 0); }, true},
        {"dead white row", [](Picture& p, int at) { StickRow(p, at, 255); }, true},
        {"mid-grey row", [](Picture& p, int at) { StickRow(p, at, 140); }, true},
        {"repeating row", [](Picture& p, int at) { RepeatRow(p, at); }, true},
        {"dead black column", [](Picture& p, int at) { StickColumn(p, at, 0); }, false},
        {"dead white column", [](Picture& p, int at) { StickColumn(p, at, 255); }, false},
        {"repeating column", [](Picture& p, int at) { RepeatColumn(p, at); }, false},
    };
    // These are the same six poses as in the clean-finger test, since the seed is the same.
    const std::vector<Picture> fingers = Fingers(6);
    for (const LineFault& fault : faults)
        for (size_t f = 0; f < fingers.size(); ++f)
            // Upper and lower half, so a flipped row order would show.
            for (int at : {110, 147, 250}) {
                // Columns are only tried at 110 and 147.
                if (!fault.row && at > 200) continue;
                // A fresh copy for each case keeps the faults from piling up across iterations.
                Picture p = fingers[f];
                fault.add(p, at);
                const ImageChecks c = Check(p);
                // The expected index is the picture row counted from the top, although the checked
                // buffer starts at the bottom.
                EXPECT_EQ(c.stuckRows, fault.row ? std::vector<int>{at} : std::vector<int>{}) << fault.name << " " << at << ", finger " << f;
                EXPECT_EQ(c.stuckColumns, fault.row ? std::vector<int>{} : std::vector<int>{at}) << fault.name << " " << at << ", finger " << f;
            }
}

// Full pressure makes the pad cover the 160 x 200 frame, so the last row and last column copy
// ridged neighbours. The areaShare assertion guards that premise.
TEST(StuckLinesTest, AtTheFrameEdgeFindsCopiesOfTheRidgedNeighbour) {
    // A finger pressed over the whole frame, so that its edge lines cross ridges.
    fingerprint::Pose pose = CentredPose();
    pose.pressure = 1.0f;
    Picture p = RenderFinger(3, pose, {160, 200});
    RepeatRow(p, 199);
    RepeatColumn(p, 159);
    ASSERT_GT(Check(p).areaShare, 0.9);
    EXPECT_EQ(Check(p).stuckRows, std::vector<int>{199});
    EXPECT_EQ(Check(p).stuckColumns, std::vector<int>{159});
}

TEST(StuckLinesTest, FindsManyFaultsTogetherAlsoInAPaddedFrame) {
    for (const Picture& finger : Fingers(6)) {
        Picture p = finger;
        StickRow(p, 100, 0);
        // Rows 180 and 181 both copy down from 179, so three rows are identical. Only the two
        // overwritten rows, 180 and 181, are expected.
        StickRow(p, 101, 0);  // two dead rows side by side
        RepeatRow(p, 180);
        RepeatRow(p, 181);    // a row repeated twice
        StickRow(p, 240, 90);
        StickColumn(p, 70, 255);
        RepeatColumn(p, 128);
        StickColumn(p, 190, 30);
        const ImageChecks c = Check(p);
        EXPECT_EQ(c.stuckRows, (std::vector<int>{100, 101, 180, 181, 240}));
        EXPECT_EQ(c.stuckColumns, (std::vector<int>{70, 128, 190}));
        // Offsets (384 - 256) / 2 = 64 and (512 - 360) / 2 = 76 shift row 100 to 176 and column 70
        // to 134.
        const ImageChecks padded = Check(PlaceCentred(p, 384, 512));  // offset 64, 76
        EXPECT_EQ(padded.stuckRows, (std::vector<int>{176, 177, 256, 257, 316}));
        EXPECT_EQ(padded.stuckColumns, (std::vector<int>{134, 192, 254}));
    }
}

TEST(StuckLinesTest, AReaderThatDrawsEveryLineTwiceHasNoRepeatingLines) {
    for (const Picture& finger : Fingers(3)) {
        Picture doubled = finger;
        // Every odd row copies the even row above it, and every odd column copies the column to
        // its left, so every line has an identical twin.
        for (int y = 1; y < doubled.height; y += 2) RepeatRow(doubled, y);
        for (int x = 1; x < doubled.width; x += 2) RepeatColumn(doubled, x);
        EXPECT_FALSE(Check(doubled).HasDefects()) << StatusText(Check(doubled));
        StickRow(doubled, 150, 0);
        // Row 151 was already a copy of 150; both become black and must still be reported.
        StickRow(doubled, 151, 0);
        EXPECT_EQ(Check(doubled).stuckRows, (std::vector<int>{150, 151})) << "a dead line still shows";
    }
}

}  // namespace
}  // namespace halvard::quality::test
