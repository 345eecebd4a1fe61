// Opening, capturing, aborting and timing out against the virtual image device.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include <fprint.h>

#include "feature_set.h"
#include "fprint_fixture.h"

namespace fprint_test {
namespace {

using namespace std::chrono_literals;

TEST_F(FprintTest, TheVirtualReaderIsTheOneCaptureDeviceAndOpens) {
    EXPECT_EQ(sensor.DeviceCount(), 1);
    EXPECT_EQ(sensor.Select(0), 1);
    EXPECT_EQ(sensor.Select(1), 0);
    EXPECT_EQ(sensor.Select(-1), 0);
    EXPECT_EQ(sensor.SensorOpen(), 1);  // open already: still fine, as every page opens it
    EXPECT_EQ(sensor.DevicePresent(), 1);
    // One fixed 500 dpi frame, written into the registered buffer's header too.
    EXPECT_EQ(sensor.ImageSize(), std::make_pair(384, 512));
    EXPECT_EQ(captureBuffer[0] | (captureBuffer[1] << 8), 384);
    EXPECT_EQ(captureBuffer[2] | (captureBuffer[3] << 8), 512);

    // The device list names it, with the index code 13 selects.
    std::array<HalvardDeviceInfo, 4> devices{};
    ASSERT_EQ(sensor.m.list_devices(devices.data(), static_cast<int32_t>(devices.size())), 1);
    EXPECT_EQ(devices[0].index, 0);
    EXPECT_EQ(devices[0].can_capture, 1);
    EXPECT_STREQ(devices[0].driver, "virtual_image");
    EXPECT_GT(std::strlen(devices[0].name), 0u);
    EXPECT_EQ(sensor.m.list_devices(nullptr, 0), 1);
}

TEST_F(FprintTest, ACaptureHoldsExactlyTheFedPixelsCentredOnWhiteAndTheirMinutiae) {
    const std::vector<uint8_t> image = FingerImage(3, 1);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(CaptureFed(image, features, length), 0);

    const int dx = (frameWidth - kFingerImage.width) / 2, dy = (frameHeight - kFingerImage.height) / 2;
    size_t mismatches = 0;
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            // The buffer holds the picture bottom row first.
            const uint8_t got = captureBuffer[4 + static_cast<size_t>((frameHeight - 1 - y) * frameWidth + x)];
            const bool inside = x >= dx && x < dx + kFingerImage.width && y >= dy && y < dy + kFingerImage.height;
            const uint8_t want = inside ? image[static_cast<size_t>((y - dy) * kFingerImage.width + (x - dx))] : 255;
            mismatches += got != want;
        }
    }
    EXPECT_EQ(mismatches, 0u);

    const auto set = halvard::fingerprint::DecodeFeatures(features);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->kind, halvard::fingerprint::FeatureKind::Capture);
    EXPECT_GE(set->minutiae.size(), 12u);
    std::array<uint8_t, halvard::fingerprint::kFeatureBufferBytes> again{};
    EXPECT_EQ(length, halvard::fingerprint::EncodeFeatures(*set, again));  // the bytes the set takes
    EXPECT_FALSE(set->flow.Empty());  // the capture's ridge flow travels with its minutiae
    for (const auto& m : set->minutiae) {  // found on the finger, in frame coordinates
        EXPECT_GE(m.x, dx);
        EXPECT_LT(m.x, dx + kFingerImage.width);
        EXPECT_GE(m.y, dy);
        EXPECT_LT(m.y, dy + kFingerImage.height);
    }
    EXPECT_EQ(sensor.QueryInt(HSM_SwipeVerdict), 0);  // accepted
    EXPECT_GT(sensor.QueryInt(HSM_FrameRate), 0);  // frames per second from the measured read
}

// An image wider than the picture (a 640 x 480 area reader): the page's
// picture is the centred crop, the features hold the minutiae of the whole.
TEST_F(FprintTest, AWideImageKeepsTheMinutiaeThePictureCropsAway) {
    const halvard::fingerprint::ImageSize wide{640, 480};
    const std::vector<uint8_t> finger = FingerImage(3, 1);
    // The finger at the right edge: the 384 columns of the picture hold
    // only its left part.
    std::vector<uint8_t> image(wide.Pixels(), 255);
    const int left = wide.width - kFingerImage.width - 4, top = (wide.height - kFingerImage.height) / 2;
    for (int y = 0; y < kFingerImage.height; ++y)
        std::copy_n(finger.begin() + y * kFingerImage.width, kFingerImage.width, image.begin() + (top + y) * wide.width + left);

    std::array<uint8_t, 500> alone{};
    int32_t length = 0;
    ASSERT_EQ(CaptureFed(finger, alone, length), 0);
    // An image larger than the socket's buffer is read while a capture waits.
    const auto pending = CaptureAsync();
    ASSERT_TRUE(reader.SendImage(image, wide));
    ASSERT_EQ(pending->result.get(), 0);
    const auto a = halvard::fingerprint::DecodeFeatures(alone), p = halvard::fingerprint::DecodeFeatures(pending->features);
    ASSERT_TRUE(a && p);
    // Every minutia beyond the picture's right edge is kept.
    const float pictureRight = (wide.width + frameWidth) / 2.0f;
    const auto beyond = std::count_if(p->minutiae.begin(), p->minutiae.end(), [&](const auto& m) { return m.x >= pictureRight; });
    EXPECT_GE(beyond, static_cast<long>(a->minutiae.size() / 3));
    EXPECT_GE(p->minutiae.size() * 10, a->minutiae.size() * 9);
    EXPECT_EQ(frameWidth, 384);  // the picture keeps its size
}

TEST_F(FprintTest, RetriesGiveTheirVerdictWithABlankImageAndNoMinutiae) {
    struct Case {
        int retry;  // FpDeviceRetry
        int32_t verdict;
    };
    for (const Case c : {Case{0, 5}, Case{1, 6}, Case{2, 5}, Case{3, 5}}) {
        SCOPED_TRACE(c.retry);
        std::fill(captureBuffer.begin() + 4, captureBuffer.end(), 0);
        // The virtual device takes the next command as soon as it has handled
        // a retry, so each one is sent while its capture is under way.
        auto pending = CaptureAsync();
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(reader.SendRetry(c.retry));
        ASSERT_EQ(pending->result.get(), 0);
        EXPECT_EQ(sensor.QueryInt(HSM_SwipeVerdict), c.verdict);
        EXPECT_TRUE(std::all_of(captureBuffer.begin() + 4, captureBuffer.end(), [](uint8_t p) { return p == 255; }));
        const auto set = halvard::fingerprint::DecodeFeatures(pending->features);
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->minutiae.empty());
    }
    // The next good image is accepted again.
    auto pending = CaptureAsync();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(reader.SendImage(FingerImage(1, 1), kFingerImage));
    EXPECT_EQ(pending->result.get(), 0);
    EXPECT_EQ(sensor.QueryInt(HSM_SwipeVerdict), 0);
}

TEST_F(FprintTest, ReaderErrorsBecomeReasonsAPageShows) {
    struct Case {
        int error;  // FpDeviceError
        int32_t reason;
    };
    for (const Case c : {Case{FP_DEVICE_ERROR_BUSY, HSR_Busy}, Case{FP_DEVICE_ERROR_PROTO, HSR_CaptureFailed},
                         Case{FP_DEVICE_ERROR_GENERAL, HSR_CaptureFailed}}) {
        SCOPED_TRACE(c.error);
        auto pending = CaptureAsync();
        std::this_thread::sleep_for(200ms);  // sent while the capture is under way, as a retry
        ASSERT_TRUE(reader.SendError(c.error));
        EXPECT_EQ(ReasonOf(pending->result.get()), c.reason);
    }
    auto pending = CaptureAsync();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(reader.SendImage(FingerImage(4, 1), kFingerImage));
    EXPECT_EQ(pending->result.get(), 0);
}

TEST_F(FprintTest, NothingFedTimesOutWithTheTimeOutReason) {
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    const int32_t r = sensor.Capture(features, length, 300);
    EXPECT_LT(r, 0);
    EXPECT_EQ(ReasonOf(r), kTimeout);
    EXPECT_EQ(sensor.FormatSdkError(r), 0);  // the HT420 page's "over time"
    CaptureFinger(2, 1);                     // the reader still works
}

TEST_F(FprintTest, AbortEndsAPendingCaptureLongBeforeItsTimeOut) {
    auto pending = CaptureAsync(20000);
    ASSERT_TRUE(WaitUntilCapturePending());
    ASSERT_EQ(pending->result.wait_for(200ms), std::future_status::timeout);  // waiting for a finger
    const auto abortedAt = std::chrono::steady_clock::now();
    sensor.SensorAbort();
    ASSERT_EQ(pending->result.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - abortedAt;
    const int32_t r = pending->result.get();
    EXPECT_EQ(ReasonOf(r), kAborted);
    EXPECT_LT(took, 2s);  // the latency itself is measured by the benchmark
    CaptureFinger(2, 2);
}

TEST_F(FprintTest, ASecondCaptureWaitsForTheFirstAndFailsAsBusyAtItsTimeOut) {
    auto first = CaptureAsync(3000);
    std::this_thread::sleep_for(200ms);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(sensor.Capture(features, length, 200)), HSR_Busy);
    ASSERT_TRUE(reader.SendImage(FingerImage(1, 3), kFingerImage));
    EXPECT_EQ(first->result.get(), 0);
}

TEST_F(FprintTest, UnpluggingDuringACaptureEndsItWithNoDevice) {
    auto pending = CaptureAsync(20000);
    ASSERT_EQ(pending->result.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(reader.SendRemoval());
    ASSERT_EQ(pending->result.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(ReasonOf(pending->result.get()), kNoDevice);
    EXPECT_EQ(ReasonOf(sensor.DevicePresent()), kNoDevice);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(sensor.Capture(features, length, 1000)), kNoDevice);
    EXPECT_EQ(ReasonOf(sensor.SensorOpen()), kNoDevice);
    std::array<char, 128> text{};
    EXPECT_GT(sensor.m.last_error_text(text.data(), static_cast<int32_t>(text.size())), 0);
    EXPECT_STRNE(text.data(), "");
}

// An image far larger than any reader's, made of one finger's image repeated:
// libfprint takes seconds to find its minutiae.
std::pair<std::vector<uint8_t>, halvard::fingerprint::ImageSize> SlowToReadImage() {
    constexpr int kTiles = 8;
    const std::vector<uint8_t> tile = FingerImage(1, 1);
    const halvard::fingerprint::ImageSize size{kFingerImage.width * kTiles, kFingerImage.height * kTiles};
    std::vector<uint8_t> image(size.Pixels());
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            image[static_cast<size_t>(y * size.width + x)] =
                tile[static_cast<size_t>((y % kFingerImage.height) * kFingerImage.width + x % kFingerImage.width)];
    return {std::move(image), size};
}

// libfprint ends a capture only once it has read the image, whatever the
// abort: the module gives that capture up, and a capture waiting meanwhile
// gets the reader as soon as libfprint lets it go (the reader is closed then
// and opened afresh, the open waiting for that close to finish).
TEST_F(FprintTest, ACaptureAfterOneLibfprintHeldPastAbortGetsTheReaderOnceItIsLetGo) {
    const auto [slowImage, slowSize] = SlowToReadImage();
    auto held = CaptureAsync(20000);
    ASSERT_TRUE(WaitUntilCapturePending());
    ASSERT_TRUE(reader.SendImage(slowImage, slowSize));
    std::this_thread::sleep_for(100ms);  // libfprint is reading it
    sensor.SensorAbort();
    ASSERT_EQ(held->result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ReasonOf(held->result.get()), kAborted);

    auto next = CaptureAsync(20000);
    // Images sent while the old capture holds the reader are lost with its
    // connection: the finger is offered until the new capture reads one.
    const std::vector<uint8_t> finger = FingerImage(2, 1);
    while (next->result.wait_for(300ms) != std::future_status::ready) reader.SendImage(finger, kFingerImage);
    EXPECT_EQ(next->result.get(), 0);
}

TEST_F(FprintTest, ShutdownEndsAPendingCaptureAndClosesTheReader) {
    auto pending = CaptureAsync(20000);
    ASSERT_TRUE(WaitUntilCapturePending());
    sensor.m.shutdown();
    ASSERT_EQ(pending->result.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(ReasonOf(pending->result.get()), kAborted);
}

}  // namespace
}  // namespace fprint_test

namespace fprint_test {
namespace {

std::string ReasonTextOf(const FprintSensor& sensor) {
    std::array<char, 256> text{};
    sensor.m.last_error_text(text.data(), static_cast<int32_t>(text.size()));
    return text.data();
}

// Every failure the module returns comes with a short reason for the page
// (texts are per thread: each failure is met on this one): libfprint's own
// words where it gave some, else what the reason means.
TEST_F(FprintTest, EveryFailureComesWithAReasonText) {
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    auto capture = [&](int32_t timeoutMs) { return sensor.Capture(features, length, timeoutMs); };
    // Runs `then` on another thread once this thread's capture is under way.
    auto captureWhile = [&](std::function<void()> then) {
        auto other = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(300ms);
            then();
        });
        const int32_t r = capture(20000);
        other.get();
        return r;
    };
    struct Case {
        const char* what;
        std::function<int32_t()> fail;
        int32_t reason;
        std::string text;  // empty: libfprint's words, whatever they are
    };
    const Case cases[] = {
        {"time-out", [&] { return capture(200); }, kTimeout, "no finger was read before the time-out"},
        {"abort", [&] { return captureWhile([&] { sensor.SensorAbort(); }); }, kAborted, "the capture was aborted"},
        {"reader error", [&] { return captureWhile([&] { reader.SendError(FP_DEVICE_ERROR_PROTO); }); }, HSR_CaptureFailed, ""},
        {"busy", [&] {
             auto pending = CaptureAsync(3000);
             WaitUntilCapturePending();
             const int32_t r = capture(100);
             reader.SendImage(FingerImage(1, 1), kFingerImage);
             EXPECT_EQ(pending->result.get(), 0);
             return r;
         }, HSR_Busy, "the reader is busy with another capture"},
        {"no features buffer", [&] { return sensor.CaptureImage(nullptr, nullptr, nullptr, &length, 100); },
         HSR_InvalidParameter, "a parameter of the call is invalid"},
        {"identify not begun", [&] { return sensor.MatchTemplate(features.data()); }, HSR_IdentifyNotBegun,
         "identification was not begun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t r = c.fail();
        ASSERT_LT(r, 0);
        EXPECT_EQ(ReasonOf(r), c.reason);
        const std::string text = ReasonTextOf(sensor);
        if (c.text.empty())
            EXPECT_FALSE(text.empty());
        else
            EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace fprint_test
