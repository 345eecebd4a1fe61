// libfprint's own matcher through its virtual image device: enrollment from
// one image per stage, verify and identify.
#include "eval/libfprint_matcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "finger_set.h"

namespace eval_test {
namespace {

using halvard::eval::GreyImage;
using halvard::eval::kBozorthThreshold;
using halvard::eval::LibfprintMatcher;
using halvard::eval::PrintBytes;

// A finger's impressions, kept in the renderer's image type and handed to the matcher in the eval
// GreyImage form, with pixels and size swapped in order. Neither operator[] nor First checks
// bounds, so callers must render at least as many impressions as they index.
struct Impressions {
    std::vector<halvard::fingerprint::GreyImage> images;
    GreyImage operator[](size_t i) const { return {images[i].pixels, images[i].size}; }
    std::vector<GreyImage> First(size_t n) const {
        std::vector<GreyImage> out;
        for (size_t i = 0; i < n; ++i) out.push_back((*this)[i]);
        return out;
    }
};

// Impressions are numbered from 1 under the easy range and the default seed 1, so the same finger
// and count always give the same images.
Impressions Render(int32_t finger, uint32_t count) {
    Impressions out;
    FingerSetSpec spec;
    spec.range = EasyImpressions();
    for (uint32_t i = 0; i < count; ++i) out.images.push_back(FingerImpression(finger, static_cast<int>(i) + 1, spec));
    return out;
}

// One matcher serves every test of the suite, created once and deleted after the last test. The
// tests rely on that: later tests use the device after earlier ones fed it blank or malformed
// input.
class LibfprintMatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { matcher = new LibfprintMatcher(); }
    static void TearDownTestSuite() { delete matcher; }
    // Enrolls exactly as many impressions as the device has stages. EXPECT rather than ASSERT lets
    // it return an empty print, which the caller asserts on.
    PrintBytes EnrollFirstImpressions(const Impressions& finger) {
        const auto images = finger.First(static_cast<size_t>(matcher->EnrollStages()));
        auto enrollment = matcher->Enroll(images);
        EXPECT_FALSE(enrollment.print.empty()) << enrollment.failure;
        return enrollment.print;
    }
    static LibfprintMatcher* matcher;
};
LibfprintMatcher* LibfprintMatcherTest::matcher = nullptr;

TEST_F(LibfprintMatcherTest, EnrolledFingerIsVerifiedAndIdentifiedAnotherIsNot) {
    ASSERT_TRUE(matcher->Ready()) << matcher->Failure();
    ASSERT_GE(matcher->EnrollStages(), 1);
    const int stages = matcher->EnrollStages();
    // One impression more than the stages, so the last one, at index stages, is a probe the
    // enrollment never saw. For example, with 5 stages impressions 1 to 5 enroll and impression 6
    // probes.
    const Impressions a = Render(3, static_cast<uint32_t>(stages) + 1), b = Render(4, static_cast<uint32_t>(stages) + 1);
    const PrintBytes printA = EnrollFirstImpressions(a), printB = EnrollFirstImpressions(b);
    ASSERT_FALSE(printA.empty() || printB.empty());

    const auto probeA = a[static_cast<size_t>(stages)], probeB = b[static_cast<size_t>(stages)];
    const auto same = matcher->Verify(printA, probeA);
    ASSERT_TRUE(same.read) << same.failure;
    EXPECT_TRUE(same.matched);
    ASSERT_FALSE(same.scores.empty());
    // The last score is the one that ended the comparison by reaching the threshold.
    EXPECT_GE(same.scores.back(), kBozorthThreshold);
    const auto other = matcher->Verify(printA, probeB);
    ASSERT_TRUE(other.read) << other.failure;
    EXPECT_FALSE(other.matched);
    // No print of the enrollment reached the threshold: every one was scored.
    ASSERT_EQ(other.scores.size(), static_cast<size_t>(stages));
    for (int score : other.scores) EXPECT_LT(score, kBozorthThreshold);

    const std::vector<PrintBytes> gallery{printA, printB};
    // Identifying against only printA gives no match for finger 4's probe, where the full gallery
    // gave index 1.
    EXPECT_EQ(matcher->Identify(gallery, probeB).matchIndex, 1);
    EXPECT_EQ(matcher->Identify(std::span(gallery).first(1), probeB).matchIndex, -1);
}

TEST_F(LibfprintMatcherTest, BlankImagesAreRefusedAndDoNotEnroll) {
    ASSERT_TRUE(matcher->Ready()) << matcher->Failure();
    const std::vector<uint8_t> white(kFingerPicture.Pixels(), 255);
    // Blank white frames the size of a finger picture: each is read but yields no print, so every
    // stage counts as refused.
    const std::vector<GreyImage> blanks(static_cast<size_t>(matcher->EnrollStages()), GreyImage{white, kFingerPicture});
    const auto enrollment = matcher->Enroll(blanks);
    EXPECT_TRUE(enrollment.print.empty());
    EXPECT_EQ(enrollment.refusedImages, matcher->EnrollStages());
    for (const auto& read : enrollment.images) EXPECT_TRUE(read.read && read.print.empty());
    EXPECT_FALSE(enrollment.failure.empty());

    // The device is usable afterwards: a blank probe is not read, a finger is.
    const Impressions a = Render(5, static_cast<uint32_t>(matcher->EnrollStages()) + 1);
    const PrintBytes print = EnrollFirstImpressions(a);
    ASSERT_FALSE(print.empty());
    const auto blank = matcher->Verify(print, GreyImage{white, kFingerPicture});
    EXPECT_FALSE(blank.read);
    EXPECT_FALSE(blank.failure.empty());
    EXPECT_TRUE(matcher->Verify(print, a[static_cast<size_t>(matcher->EnrollStages())]).matched);
}

// Every image an enrollment reads hands out a print of its own (one copy),
// also when the images run out before the stages: such a print is compared
// once, and prints travel as bytes that are checked before use.
TEST_F(LibfprintMatcherTest, EachImageReadGivesAPrintOfItsOwn) {
    ASSERT_TRUE(matcher->Ready()) << matcher->Failure();
    // At least three stages are needed so that two images leave the enrollment unfinished.
    ASSERT_GE(matcher->EnrollStages(), 3);
    const Impressions a = Render(6, 3), b = Render(7, 1);
    const auto enrollment = matcher->Enroll(a.First(2));
    EXPECT_TRUE(enrollment.print.empty());  // two images for more stages
    ASSERT_EQ(enrollment.images.size(), 2u);
    for (const auto& read : enrollment.images) EXPECT_TRUE(read.read && !read.print.empty());

    const std::vector<PrintBytes> gallery{enrollment.images[0].print, enrollment.images[1].print};
    const auto own = matcher->Verify(gallery[0], a[0]);
    EXPECT_TRUE(own.matched);
    EXPECT_EQ(own.scores.size(), 1u);
    const auto stranger = matcher->Identify(gallery, b[0]);
    ASSERT_TRUE(stranger.read) << stranger.failure;
    EXPECT_EQ(stranger.matchIndex, -1);
    EXPECT_EQ(stranger.scores.size(), 2u);  // one comparison per print

    // A malformed second entry makes the whole identification unread even though the first print
    // is valid, and the failure text names the print.
    const std::vector<PrintBytes> damaged{gallery[0], PrintBytes{'F', 'P', '3', 0, 1}};
    const auto refused = matcher->Identify(damaged, a[2]);
    EXPECT_FALSE(refused.read);
    EXPECT_NE(refused.failure.find("print"), std::string::npos) << refused.failure;
    EXPECT_TRUE(matcher->Identify(gallery, a[2]).read);  // the device goes on
}

}  // namespace
}  // namespace eval_test
