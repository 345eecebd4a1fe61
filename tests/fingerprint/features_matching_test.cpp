// The feature layout, the matcher and enrollment through the library's calls,
// on a frame larger than the simulated sensor's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "enrollment.h"
#include "finger_pose.h"
#include "matcher.h"

namespace halvard::fingerprint {
namespace {

constexpr ImageSize kFrame{400, 480};
constexpr uint64_t kSeed = 20240601;

// The encoded features of finger `finger` in a random pose (capture n).
std::array<uint8_t, kFeatureBufferBytes> Capture(int32_t finger, uint64_t n) {
    Rng rng(MixSeed(n * 31 + static_cast<uint64_t>(finger)));
    const auto model = CachedFingerModel(kSeed, finger);
    std::array<uint8_t, kFeatureBufferBytes> out{};
    EncodeFeatures(MakeCaptureFeatures(MinutiaeInFrame(*model, RandomPose(rng), kFrame)), out);
    return out;
}

TEST(Features, CaptureFeaturesKeepTheBestAndSurviveTheLayout) {
    std::vector<Minutia> found;
    for (int i = 0; i < 100; ++i)
        found.push_back({float(i), float(2 * i), float(i) * 0.05f, i % 3 == 0, uint8_t(i)});
    const FeatureSet set = MakeCaptureFeatures(found);
    ASSERT_EQ(int(set.minutiae.size()), kMaxMinutiae);
    EXPECT_EQ(set.kind, FeatureKind::Capture);
    EXPECT_EQ(set.minutiae.front().weight, 99);
    EXPECT_EQ(set.minutiae.back().weight, 100 - kMaxMinutiae);

    std::array<uint8_t, kFeatureBufferBytes> bytes{};
    EXPECT_EQ(EncodeFeatures(set, bytes), kFeatureHeaderBytes + kMaxMinutiae * kMinutiaRecordBytes);
    const auto decoded = DecodeFeatures(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->minutiae.size(), set.minutiae.size());
    for (size_t i = 0; i < set.minutiae.size(); ++i) {
        const Minutia& a = set.minutiae[i];
        const Minutia& b = decoded->minutiae[i];
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_LE(std::fabs(WrapAngle(a.direction - b.direction)), std::numbers::pi_v<float> / 256 + 1e-5f);
        EXPECT_EQ(a.bifurcation, b.bifurcation);
        EXPECT_EQ(a.weight, b.weight);
    }
}

TEST(Matching, SameFingerMatchesOtherFingersDoNot) {
    int genuine = 0, impostor = 0;
    for (int32_t finger = 1; finger <= 6; ++finger) {
        const auto probe = Capture(finger, 1), again = Capture(finger, 2), other = Capture(finger + 10, 3);
        const auto same = MatchFeatureBuffers(probe, again, kFrame);
        const auto different = MatchFeatureBuffers(probe, other, kFrame);
        ASSERT_TRUE(same && different);
        genuine += same->matched;
        impostor += different->matched;
    }
    EXPECT_GE(genuine, 5);
    EXPECT_EQ(impostor, 0);
    const std::array<uint8_t, 8> garbage{};
    EXPECT_FALSE(MatchFeatureBuffers(garbage, Capture(1, 1), kFrame));
}

// A real reader's print is often a narrow strip of the finger, and its
// detector misses a quarter of the minutiae in one impression and adds half as
// many that recur nowhere: the score counts only where both prints showed
// ridges, and only so many minutiae a side.
TEST(Matching, NarrowAndClutteredPrintsStillMatchTheirFingerOnly) {
    const auto real = [](int32_t finger, uint64_t n, bool narrow) {
        FeatureSet set = *DecodeFeatures(Capture(finger, n));
        Rng rng(MixSeed(n * 97 + static_cast<uint64_t>(finger)));
        std::erase_if(set.minutiae, [&](const Minutia& m) {
            return rng.Uniform() < 0.25 || (narrow && std::fabs(m.x - kFrame.CentreX()) > 70);
        });
        const size_t found = set.minutiae.size();
        for (size_t i = 0; i < found / 2; ++i) {
            const float x = narrow ? float(rng.Uniform(kFrame.CentreX() - 70, kFrame.CentreX() + 70)) : float(rng.Uniform(20, kFrame.width - 20));
            set.minutiae.push_back({x, float(rng.Uniform(20, kFrame.height - 20)), float(rng.Uniform(0, 2 * std::numbers::pi)), false, 10});
        }
        return set;
    };
    int genuine = 0, impostors = 0;
    for (int32_t finger = 1; finger <= 8; ++finger) {
        const FeatureSet whole = real(finger, 1, false);
        genuine += MatchFeatures(real(finger, 2, true), whole, kFrame).matched;
        genuine += MatchFeatures(real(finger, 3, false), whole, kFrame).matched;
        impostors += MatchFeatures(real(finger + 10, 2, true), whole, kFrame).matched;
        impostors += MatchFeatures(real(finger + 10, 3, false), whole, kFrame).matched;
    }
    EXPECT_GE(genuine, 14);
    EXPECT_EQ(impostors, 0);
}

TEST(Enrollment, MergesAgreeingCapturesAndNamesTheOddOne) {
    const auto a = Capture(2, 1), b = Capture(2, 2), c = Capture(2, 3), odd = Capture(9, 4);
    const std::array<uint8_t, 3> none{};
    struct Case {
        const char* what;
        std::array<std::span<const uint8_t>, 3> slots;
        EnrollType type;
        EnrollRefusal refusal;
    };
    const Case cases[] = {
        {"three agree", {a, b, c}, EnrollType::ThreeCaptures, EnrollRefusal::None},
        {"the third is odd", {a, b, odd}, EnrollType::ThreeCaptures, EnrollRefusal::ThirdOdd},
        {"the first is odd", {odd, b, c}, EnrollType::ThreeCaptures, EnrollRefusal::FirstOdd},
        {"rolling drops the oldest", {a, b, odd}, EnrollType::Rolling, EnrollRefusal::FirstOdd},
        {"two captures", {a, b, odd}, EnrollType::TwoCaptures, EnrollRefusal::None},
        {"not feature data", {none, b, c}, EnrollType::ThreeCaptures, EnrollRefusal::FirstOdd},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const EnrollOutcome outcome = CreateEnrollmentTemplate(k.slots, k.type, kFrame);
        EXPECT_EQ(outcome.refusal, k.refusal);
        EXPECT_EQ(outcome.templ.has_value(), k.refusal == EnrollRefusal::None);
        if (outcome.templ) {
            EXPECT_EQ(outcome.templ->kind, FeatureKind::Template);
            std::array<uint8_t, kFeatureBufferBytes> bytes{};
            EncodeFeatures(*outcome.templ, bytes);
            const auto probe = Capture(2, 5);
            EXPECT_TRUE(MatchFeatureBuffers(probe, bytes, kFrame)->matched);
        }
    }
}

}  // namespace
}  // namespace halvard::fingerprint
