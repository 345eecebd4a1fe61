/*
 * Builds the feature set the simulated sensor reports for one capture. The finger's minutiae that
 * MinutiaeInFrame yields for the pose are randomly dropped and jittered, a few low-weight spurious
 * ones are added, and the ridge-flow field for the frame goes along with them, degraded when the
 * image is poor. Every random choice comes from the caller's Rng.
 */
#include "capture_features.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "finger_flow.h"
#include "sensor_geometry.h"

namespace halvard::sim {

using namespace fingerprint;

FeatureSet CaptureFeatures(const FingerModel& finger, const Pose& pose, Rng& rng) {
    constexpr float kPi = std::numbers::pi_v<float>;
    std::vector<Minutia> found;
    const float margin = 6.0f;
    const float touchedBottom = static_cast<float>(kImageHeight) * (1.0f - pose.cutBottom) - margin;
    const bool poor = pose.contrast < 0.5f;
    // Drop chance is 0.5 when poor and 0.35 when wet; otherwise it is 0.08 plus more for lighter
    // pressure, so pressure 0.4 gives 0.08 + 0.048 = 0.128.
    const double dropRate = poor ? 0.5 : (pose.wetness > 0.5f ? 0.35 : 0.08 + 0.08 * (1.0 - pose.pressure));
    // A poor image places what it finds less well, and shows its flow in patches.
    const double placeSpread = poor ? 2.5 : 1.2, directionSpread = poor ? 0.15 : 0.06;
    for (const Minutia& m : MinutiaeInFrame(finger, pose, kSensorImage, margin)) {
        if (rng.Uniform() < dropRate) continue;
        Minutia c = m;
        c.x = m.x + static_cast<float>(rng.Normal(placeSpread));
        c.y = m.y + static_cast<float>(rng.Normal(placeSpread));
        c.direction = NormalizeDirection(m.direction + static_cast<float>(rng.Normal(directionSpread)));
        c.weight = static_cast<uint8_t>(std::clamp(static_cast<int>(m.weight) + static_cast<int>(rng.Normal(8.0)), 10, 100));
        found.push_back(c);
    }
    // A few spurious minutiae, as every extractor reports.
    const int spurious = rng.UniformInt(0, pose.contrast < 0.5f ? 8 : 3);
    for (int i = 0; i < spurious; ++i) {
        Minutia c;
        c.x = static_cast<float>(rng.Uniform(margin, kImageWidth - margin));
        // touchedBottom is the height left after cutBottom, less the margin. The max keeps the
        // range at least one pixel tall when little is left.
        c.y = static_cast<float>(rng.Uniform(margin, std::max<double>(margin + 1, touchedBottom)));
        c.direction = static_cast<float>(rng.Uniform(0, 2 * kPi));
        c.bifurcation = rng.Uniform() < 0.5;
        c.weight = static_cast<uint8_t>(rng.UniformInt(10, 45));
        found.push_back(c);
    }
    OrientationField flow = FlowInFrame(finger, pose, kSensorImage, kFlowBlock);
    if (poor) {
        // Cells already 0 stay 0. Each other cell is blanked with chance 0.2 or has its
        // orientation shifted by Normal(0.15).
        for (uint8_t& cell : flow.cells) {
            if (cell == 0) continue;
            if (rng.Uniform() < 0.2) cell = 0;
            else cell = OrientationCode(CodeOrientation(cell) + static_cast<float>(rng.Normal(0.15)));
        }
    }
    return MakeCaptureFeatures(std::move(found), std::move(flow));
}

}  // namespace halvard::sim
