// The quality figure means something: on simulator fingers made worse step by
// step in one way at a time, it falls with the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "finger_frames.h"
#include "quality/image_checks.h"

namespace halvard::quality::test {
namespace {

// Ranks 1..n, ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<double>& values) {
    // Indices are sorted by value, then each run of equal values gets the mean of the ranks it
    // spans; for {5, 3, 5} the 3 gets rank 1 and both 5s get (1 + 2) / 2 + 1 = 2.5.
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        for (size_t k = i; k <= j; ++k) ranks[order[k]] = (double(i) + double(j)) / 2 + 1;
        i = j + 1;
    }
    return ranks;
}

double Spearman(const std::vector<double>& a, const std::vector<double>& b) {
    const std::vector<double> ra = Ranks(a), rb = Ranks(b);
    // Ranks 1..n always sum to n(n+1)/2, ties included, so their mean is (n + 1) / 2 and the
    // result is the Pearson correlation of the two rank lists.
    const double n = double(a.size()), mean = (n + 1) / 2;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (ra[i] - mean) * (rb[i] - mean);
        saa += (ra[i] - mean) * (ra[i] - mean);
        sbb += (rb[i] - mean) * (rb[i] - mean);
    }
    return sab / std::sqrt(saa * sbb);
}

TEST(SpearmanOfTest, RanksAgreeingAndOpposedOrders) {
    EXPECT_DOUBLE_EQ(Spearman({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0);
    EXPECT_DOUBLE_EQ(Spearman({1, 2, 3, 4}, {9, 5, 3, 1}), -1.0);
    // One swap of neighbours in six gives 1 - 6·2 / (6·35) ≈ 0.943.
    EXPECT_NEAR(Spearman({1, 2, 3, 4, 5, 6}, {1, 3, 2, 4, 5, 6}), 0.943, 0.001);
}

// The minutiae count is handed to CheckImage together with the picture.
struct Capture {
    Picture picture;
    int minutiae = 0;
};

// One kind of degradation: the capture of `finger` after `step` steps of it
// (step 0 is the clean finger).
struct Degradation {
    std::string name;
    std::function<Capture(int finger, int step)> capture;
};

// The picture and its minutiae count both come from the same finger and pose, so the count matches
// what is drawn.
Capture Clean(int finger, const fingerprint::Pose& pose = CentredPose()) { return {RenderFinger(finger, pose), MinutiaeOf(finger, pose)}; }

// Five sensor-line faults crossing the finger: dead black, repeating, dead
// white, mid grey, repeating.
void AddLineFaults(Picture& p, int count) {
    const std::function<void(Picture&)> faults[] = {
        [](Picture& q) { StickRow(q, 120, 0); },     [](Picture& q) { RepeatColumn(q, 100); },
        [](Picture& q) { StickColumn(q, 160, 255); }, [](Picture& q) { StickRow(q, 171, 128); },
        [](Picture& q) { RepeatRow(q, 222); },
    };
    // Faults are applied in the listed order, so step n carries the first n; step 5, the last step
    // used, carries all five.
    for (int i = 0; i < count; ++i) faults[i](p);
}

const std::vector<Degradation>& Degradations() {
    static const std::vector<Degradation> kinds = {
        {"noise",
         [](int f, int step) {
             Capture c = Clean(f);
             // Noise strength grows by 10 per step, and the seed depends only on the finger, so
             // each finger gets the same noise pattern on every run.
             AddNoise(c.picture, 10 * step, 99 + static_cast<uint64_t>(f));
             return c;
         }},
        {"blur",
         [](int f, int step) {
             Capture c = Clean(f);
             BoxBlur(c.picture, step);
             return c;
         }},
        {"low contrast",
         [](int f, int step) {
             fingerprint::Pose pose = CentredPose();
             // Contrast falls from 1.0 at step 0 to 0.2 at step 5.
             pose.contrast = 1.0f - 0.16f * static_cast<float>(step);
             return Clean(f, pose);
         }},
        {"off the sensor",  // step 3 puts half the finger off
         [](int f, int step) {
             fingerprint::Pose pose = CentredPose();
             // The finger moves right by 42 per step, 210 at step 5.
             pose.dx = 42.0f * static_cast<float>(step);
             return Clean(f, pose);
         }},
        {"stuck lines",
         [](int f, int step) {
             Capture c = Clean(f);
             AddLineFaults(c.picture, step);
             return c;
         }},
    };
    return kinds;
}

constexpr int kSteps = 6;
constexpr int kFingers = 6;

TEST(QualityFigureTest, FallsWithEveryKindOfDegradation) {
    for (const Degradation& kind : Degradations())
        for (int finger = 0; finger < kFingers; ++finger) {
            std::vector<double> steps, quality;
            for (int step = 0; step < kSteps; ++step) {
                const Capture c = kind.capture(finger, step);
                steps.push_back(step);
                quality.push_back(CheckImage(CaptureBuffer(c.picture), c.picture.width, c.picture.height, kDpi, c.minutiae).quality);
            }
            const double rho = Spearman(steps, quality);
            EXPECT_LE(rho, -0.9) << kind.name << ", finger " << finger << ": quality " << ::testing::PrintToString(quality);
            // The undegraded step must also score at least 60, so the fall starts from a good
            // image.
            EXPECT_GE(quality.front(), 60) << kind.name << ", finger " << finger << ": a clean finger is a good image";
        }
}

}  // namespace
}  // namespace halvard::quality::test
