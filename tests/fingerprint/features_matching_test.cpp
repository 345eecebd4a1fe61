// The feature layout, the matcher and enrollment through the library's calls,
// on a frame larger than the simulated sensor's: the renderer's fingers with
// their ridge flow, as the simulated sensor captures them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "enrollment.h"
#include "finger_flow.h"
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
    const Pose pose = RandomPose(rng);
    std::array<uint8_t, kFeatureBufferBytes> out{};
    EncodeFeatures(MakeCaptureFeatures(MinutiaeInFrame(*model, pose, kFrame), FlowInFrame(*model, pose, kFrame, kFlowBlock)), out);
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
        const auto same = MatchFeatureBuffers(probe, again);
        const auto different = MatchFeatureBuffers(probe, other);
        ASSERT_TRUE(same && different);
        genuine += same->matched;
        impostor += different->matched;
    }
    EXPECT_GE(genuine, 5);
    EXPECT_EQ(impostor, 0);
    const std::array<uint8_t, 8> garbage{};
    EXPECT_FALSE(MatchFeatureBuffers(garbage, Capture(1, 1)));
}

// A capture as a real reader's detector gives it: a quarter of the minutiae
// missed, half as many again that recur nowhere; a narrow one is a strip of
// the finger 140 px wide.
FeatureSet ReaderLike(int32_t finger, uint64_t n, bool narrow) {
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
}

// The score counts only where both prints showed ridges, and only so many
// minutiae a side: narrow and cluttered prints still match.
TEST(Matching, NarrowAndClutteredPrintsStillMatchTheirFingerOnly) {
    int genuine = 0, impostors = 0;
    for (int32_t finger = 1; finger <= 8; ++finger) {
        const FeatureSet whole = ReaderLike(finger, 1, false);
        genuine += MatchFeatures(ReaderLike(finger, 2, true), whole).matched;
        genuine += MatchFeatures(ReaderLike(finger, 3, false), whole).matched;
        impostors += MatchFeatures(ReaderLike(finger + 10, 2, true), whole).matched;
        impostors += MatchFeatures(ReaderLike(finger + 10, 3, false), whole).matched;
    }
    EXPECT_GE(genuine, 14);
    EXPECT_EQ(impostors, 0);
}

// The same set moved as a placement moves it: turned about the frame's centre
// by `degrees`, shifted, and enlarged by `scale` (pressure, skin stretch).
// The flow moves with a shift; a turned or enlarged set leaves it out.
FeatureSet Moved(const FeatureSet& set, float degrees, float dx, float dy, float scale) {
    const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a);
    FeatureSet out = set;
    if (degrees == 0 && scale == 1) {
        out.flow.originX += static_cast<int>(dx);
        out.flow.originY += static_cast<int>(dy);
    } else {
        out.flow = {};
    }
    for (Minutia& m : out.minutiae) {
        const float x = m.x - kFrame.CentreX(), y = m.y - kFrame.CentreY();
        m.x = kFrame.CentreX() + scale * (c * x - s * y) + dx;
        m.y = kFrame.CentreY() + scale * (s * x + c * y) + dy;
        m.direction = NormalizeDirection(m.direction + a);
    }
    return out;
}

// A print enlarged by 6 % (pressure, skin stretch) moves its outer minutiae
// 10 px or more from where a rigid alignment puts them: the pairing grows
// along edges, whose lengths change by only 6 %, and finds them all; the
// alignment turns the probe back onto the reference.
TEST(Matching, AnEnlargedAndTurnedPrintPairsAllItsMinutiae) {
    for (int32_t finger = 1; finger <= 4; ++finger) {
        SCOPED_TRACE(finger);
        const FeatureSet reference = *DecodeFeatures(Capture(finger, 1));
        const FeatureSet probe = Moved(reference, 8, 20, -15, 1.06f);
        const MatchResult r = MatchFeatures(probe, reference);
        EXPECT_TRUE(r.matched);
        EXPECT_EQ(r.paired, static_cast<int>(reference.minutiae.size()));
        EXPECT_NEAR(r.alignment.Rotation() * 180 / std::numbers::pi_v<float>, -8, 0.5f);
    }
}

// Enrollment checks that captures agree one way round and merges them the
// other way: both must give the same answer, so the result does not depend
// on which set is the probe.
TEST(Matching, EitherSetMayBeTheProbe) {
    for (int32_t finger = 1; finger <= 8; ++finger) {
        const FeatureSet a = ReaderLike(finger, 1, false);
        for (const FeatureSet& b : {ReaderLike(finger, 2, true), ReaderLike(finger, 3, false), ReaderLike(finger + 10, 2, false)}) {
            const MatchResult ab = MatchFeatures(a, b), ba = MatchFeatures(b, a);
            EXPECT_EQ(ab.score, ba.score);
            EXPECT_EQ(ab.matched, ba.matched);
            ASSERT_EQ(ab.pairs.size(), ba.pairs.size());
            for (size_t i = 0; i < ab.pairs.size(); ++i) EXPECT_EQ(ab.pairs[i], std::make_pair(ba.pairs[i].second, ba.pairs[i].first));
            if (!ab.pairs.empty()) {
                EXPECT_NEAR(ab.alignment.Rotation(), -ba.alignment.Rotation(), 1e-4f);
            }
        }
    }
}

// A capture of the finger as a poor swipe gives it: every minutia a few
// pixels and degrees off, a fifth of them missing and spurious ones added,
// no flow. Two such captures agree, but do not match clearly.
std::array<uint8_t, kFeatureBufferBytes> Poor(const std::array<uint8_t, kFeatureBufferBytes>& clean, uint64_t seed) {
    FeatureSet set = *DecodeFeatures(clean);
    Rng rng(MixSeed(seed));
    std::erase_if(set.minutiae, [&](const Minutia&) { return rng.Uniform() < 0.2; });
    for (Minutia& m : set.minutiae) {
        m.x += float(rng.Normal(3));
        m.y += float(rng.Normal(3));
        m.direction = NormalizeDirection(m.direction + float(rng.Normal(0.2)));
    }
    for (int i = 0; i < 12; ++i) set.minutiae.push_back({float(rng.Uniform(40, 360)), float(rng.Uniform(40, 440)), float(rng.Uniform(0, 6.28)), false, 20});
    set.flow = {};
    std::array<uint8_t, kFeatureBufferBytes> out{};
    EncodeFeatures(set, out);
    return out;
}

TEST(Enrollment, MergesAgreeingCapturesAndNamesTheOddOne) {
    const auto a = Capture(2, 1), b = Capture(2, 2), c = Capture(2, 3), odd = Capture(9, 4), other = Capture(10, 4);
    const auto poorA = Poor(a, 7), poorB = Poor(b, 8);
    {
        const MatchResult weak = *MatchFeatureBuffers(poorA, poorB);
        ASSERT_TRUE(CapturesAgree(weak) && !weak.matched) << "the fixture: two poor captures agree, but not clearly (score " << weak.score << ")";
    }
    const std::array<uint8_t, 8> none{};
    struct Case {
        const char* what;
        std::array<std::span<const uint8_t>, 3> slots;
        EnrollType type;
        EnrollRefusal refusal;
    };
    const Case cases[] = {
        {"three agree", {a, b, c}, EnrollType::ThreeCaptures, EnrollRefusal::None},
        {"two match clearly, the third is left out", {a, b, odd}, EnrollType::ThreeCaptures, EnrollRefusal::None},
        {"two match clearly, the first is not feature data", {none, b, c}, EnrollType::ThreeCaptures, EnrollRefusal::None},
        {"the third is odd beside two that only agree", {poorA, poorB, odd}, EnrollType::ThreeCaptures, EnrollRefusal::ThirdOdd},
        {"the first is odd", {odd, poorA, poorB}, EnrollType::ThreeCaptures, EnrollRefusal::FirstOdd},
        {"the second is odd", {poorA, odd, poorB}, EnrollType::ThreeCaptures, EnrollRefusal::SecondOdd},
        {"rolling drops the oldest", {a, b, odd}, EnrollType::Rolling, EnrollRefusal::FirstOdd},
        {"two captures", {a, b, odd}, EnrollType::TwoCaptures, EnrollRefusal::None},
        {"nothing agrees", {a, odd, other}, EnrollType::ThreeCaptures, EnrollRefusal::NoAgreement},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const EnrollOutcome outcome = CreateEnrollmentTemplate(k.slots, k.type);
        EXPECT_EQ(outcome.refusal, k.refusal);
        EXPECT_EQ(outcome.templ.has_value(), k.refusal == EnrollRefusal::None);
        if (outcome.templ) {
            EXPECT_EQ(outcome.templ->kind, FeatureKind::Template);
            std::array<uint8_t, kFeatureBufferBytes> bytes{};
            EncodeFeatures(*outcome.templ, bytes);
            EXPECT_TRUE(MatchFeatureBuffers(Capture(2, 5), bytes)->matched);
            EXPECT_FALSE(MatchFeatureBuffers(odd, bytes)->matched) << "a capture left out is not in the template";
        }
    }
}

// Placed once far to the left and once far to the right, a finger shows two
// prints that share too little to agree; each agrees with the capture in the
// middle, so the three are one finger wherever the middle one lies among the
// slots, and the template holds minutiae from both sides.
TEST(Enrollment, CapturesOffToEitherSideAgreeThroughTheMiddleOne) {
    const FeatureSet middle = *DecodeFeatures(Capture(3, 1));
    const auto strip = [&](float from, float to, float shift) {
        FeatureSet s = middle;
        std::erase_if(s.minutiae, [&](const Minutia& m) { return m.x < from || m.x > to; });
        return Moved(s, 0, shift, 0, 1);
    };
    const float c = kFrame.CentreX();
    const FeatureSet left = strip(0, c + 10, 40), right = strip(c - 10, float(kFrame.width), -40);
    ASSERT_FALSE(MatchFeatures(left, right).matched) << "the sides must not agree on their own";
    ASSERT_TRUE(MatchFeatures(left, middle).matched && MatchFeatures(right, middle).matched);
    const auto bytes = [](const FeatureSet& s) {
        std::array<uint8_t, kFeatureBufferBytes> out{};
        EncodeFeatures(s, out);
        return out;
    };
    const auto l = bytes(left), m = bytes(middle), r = bytes(right);
    const std::array<std::array<std::span<const uint8_t>, 3>, 3> orders = {{{m, l, r}, {l, m, r}, {l, r, m}}};
    for (const auto& slots : orders) {
        const EnrollOutcome outcome = CreateEnrollmentTemplate(slots, EnrollType::ThreeCaptures);
        ASSERT_TRUE(outcome.templ);
        const auto templ = bytes(*outcome.templ);
        EXPECT_TRUE(MatchFeatureBuffers(l, templ)->matched);
        EXPECT_TRUE(MatchFeatureBuffers(r, templ)->matched);
    }
}

}  // namespace
}  // namespace halvard::fingerprint
