/*
 * Draws one grey image per finger and impression; the pose and then the render seed come, in that
 * order, from one generator seeded by the pair.
 */
#include "rendered_fingers.h"

#include "finger_pose.h"
#include "finger_renderer.h"
#include "rng.h"

namespace eval_test {
namespace {

constexpr uint64_t kFingerSeed = 0x4556414c;

}  // namespace

std::vector<uint8_t> RenderedImpression(int32_t finger, uint32_t impression) {
    using namespace halvard::fingerprint;
    std::vector<uint8_t> pixels(kRenderedSize.Pixels());
    // Impression goes in the high 32 bits and finger in the low, so distinct pairs give distinct
    // inputs to MixSeed.
    Rng rng(MixSeed(kFingerSeed ^ (uint64_t{impression} << 32) ^ static_cast<uint32_t>(finger)));
    const Pose pose = RandomPose(rng);
    RenderFinger(kFingerSeed, finger, pose, rng.Next(), kRenderedSize, pixels);
    return pixels;
}

}  // namespace eval_test
