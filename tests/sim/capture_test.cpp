// Capturing: image geometry and buffer bounds, waiting for the finger,
// time-out, abort, and what a capture reports.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

using Clock = std::chrono::steady_clock;
using CaptureTest = SimTest;

// The fill byte for the whole buffer, and how many bytes follow the pages' own allocation.
constexpr uint8_t kGuard = 0xCD;
constexpr size_t kGuardBytes = 64;

// A capture buffer as the pages allocate it (width x height + 10), followed by guard bytes.
struct GuardedBuffer {
    explicit GuardedBuffer(std::pair<int, int> size)
        : pixels(static_cast<size_t>(size.first * size.second)), bytes(pixels + 10 + kGuardBytes, kGuard) {}
    bool GuardsIntact() const {
        // Bytes 0 to 3 hold the width and height, and the pixels follow them. Everything from
        // pixels + 4 on, the six spare bytes and the 64 guard bytes, must stay untouched. For
        // 12000 pixels that is indexes 12004 to 12073.
        for (size_t i = pixels + 4; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
    size_t pixels;
    std::vector<uint8_t> bytes;
};

TEST_F(CaptureTest, NeverWritesPastTheRegisteredBuffer) {
    // Pages register buffers sized at their own set-up while the model keeps changing.
    const int32_t sequences[][4] = {{603, 801, 603, 801}, {801, 801, 603, 603}, {603, 603, 801, 603}};
    for (const auto& sequence : sequences) {
        for (int32_t model : sequence) {
            ASSERT_GE(s.SelectModel(model), 0);
            GuardedBuffer buffer(s.ImageSize());
            // The buffer was sized for model, but the other model is active when the buffer is
            // registered and captured into.
            s.SelectModel(model == 603 ? 801 : 603);  // another page activates before the capture
            ASSERT_GE(s.RegisterCaptureBuffer(buffer.bytes.data()), 0);
            // Width and height are little-endian 16-bit values in bytes 0 to 3, present once the
            // buffer is registered. Their product must match the size the buffer was made for.
            const int width = buffer.bytes[0] | (buffer.bytes[1] << 8);
            const int height = buffer.bytes[2] | (buffer.bytes[3] << 8);
            EXPECT_EQ(static_cast<size_t>(width * height), buffer.pixels);
            std::array<uint8_t, 500> features{};
            int32_t length = 0;
            ASSERT_GE(s.Capture(features, length), 0);
            EXPECT_TRUE(buffer.GuardsIntact());
            // The buffer is unregistered before it is destroyed at the end of the iteration.
            s.RegisterCaptureBuffer(nullptr);
        }
    }
}

TEST_F(CaptureTest, CaptureReportsFeaturesFrameRateAndVerdict) {
    GuardedBuffer buffer(s.ImageSize());
    s.RegisterCaptureBuffer(buffer.bytes.data());
    ctl.PushVerdict(5);
    std::array<uint8_t, 500> features{};
    int32_t length = -1;
    ASSERT_EQ(s.Capture(features, length), 0);
    EXPECT_GT(length, 8);
    EXPECT_LE(length, 500);
    // The queued verdict 5 is reported after the first capture only.
    EXPECT_EQ(s.QueryInt(897), 5);
    EXPECT_GT(s.QueryInt(899), 0);
    ASSERT_EQ(s.Capture(features, length), 0);
    EXPECT_EQ(s.QueryInt(897), 0);  // the queue was one verdict long
    // The image has dark ridges and light valleys.
    int dark = 0, light = 0;
    for (size_t i = 4; i < 4 + buffer.pixels; ++i) {
        dark += buffer.bytes[i] < 90;
        light += buffer.bytes[i] > 170;
    }
    // More than an eighth of the pixels must be below 90, and more than an eighth above 170.
    EXPECT_GT(dark, static_cast<int>(buffer.pixels / 8));
    EXPECT_GT(light, static_cast<int>(buffer.pixels / 8));
    s.RegisterCaptureBuffer(nullptr);
}

TEST_F(CaptureTest, SameSeedGivesSameCaptures) {
    auto captureOnce = [&] {
        // Reseeding with 77 before each capture must make the two feature arrays equal.
        ctl.SetSeed(77);
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        EXPECT_EQ(s.Capture(features, length), 0);
        return features;
    };
    EXPECT_EQ(captureOnce(), captureOnce());
}

TEST_F(CaptureTest, WithoutFingerTheCaptureTimesOut) {
    ctl.SetFinger(HALVARD_SIM_NO_FINGER);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    const auto start = Clock::now();
    // The timeout is 150 ms. The bounds below allow 10 ms of clock slack and reject a wait of 2 s
    // or more.
    const int32_t r = s.Capture(features, length, 150);
    const auto elapsed = Clock::now() - start;
    EXPECT_LT(r, 0);
    EXPECT_EQ(ReasonOf(r), 1460);
    EXPECT_GE(elapsed, std::chrono::milliseconds(140));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST_F(CaptureTest, InjectedTimeoutAffectsOnlyTheNextCapture) {
    ctl.InjectTimeouts(1);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    // The injected timeout is spent on the first capture, whose result FormatSdkError maps to 0;
    // the next capture then succeeds.
    EXPECT_EQ(s.FormatSdkError(s.Capture(features, length, 50)), 0);
    EXPECT_EQ(s.Capture(features, length, 50), 0);
}

TEST_F(CaptureTest, AbortEndsAPendingCaptureQuickly) {
    // A placement delay of a minute keeps the capture waiting until the abort.
    ctl.SetPlacementMs(60000);
    std::atomic<bool> started{false};
    auto pending = std::async(std::launch::async, [&] {
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        started = true;
        const int32_t r = s.Capture(features, length);
        return std::make_pair(r, Clock::now());
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto abortedAt = Clock::now();
    s.SensorAbort();
    const auto [result, returnedAt] = pending.get();
    EXPECT_LT(result, 0);
    EXPECT_EQ(ReasonOf(result), 1235);
    EXPECT_LT(returnedAt - abortedAt, std::chrono::seconds(1));  // precise latency: see the benchmark
}

TEST_F(CaptureTest, AbortWithoutPendingCaptureDoesNotSpoilTheNext) {
    // An abort with no capture pending must not be kept for the next capture.
    s.SensorAbort();
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(s.Capture(features, length), 0);
}

TEST_F(CaptureTest, FingerPlacedDuringTheWaitIsCaptured) {
    ctl.SetFinger(HALVARD_SIM_NO_FINGER);
    // The finger is absent, then set after 100 ms, well inside the 5000 ms timeout, so the waiting
    // capture must succeed.
    ctl.SetPlacementMs(50);
    auto pending = std::async(std::launch::async, [&] {
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        return s.Capture(features, length, 5000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ctl.SetFinger(2);
    EXPECT_EQ(pending.get(), 0);
}

TEST_F(CaptureTest, FailuresOfTheDevice) {
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    // The last argument limits the failure to one capture, so the second capture succeeds.
    ctl.InjectFailure(HSO_CaptureImage, -1, 1537, 1);
    const int32_t injected = s.Capture(features, length);
    EXPECT_EQ(ReasonOf(injected), 1537);
    EXPECT_EQ(s.Capture(features, length), 0);

    // With no device, a capture, the presence check, an open and a raw CaptureImage with null
    // pointers all return negative results.
    ctl.SetDeviceCount(0);
    const int32_t absent = s.Capture(features, length);
    EXPECT_LT(absent, 0);
    EXPECT_EQ(ReasonOf(absent), 1167);
    EXPECT_LT(s.DevicePresent(), 0);
    EXPECT_LT(s.SensorOpen(), 0);
    EXPECT_LT(s.CaptureImage(nullptr, nullptr, nullptr, nullptr, 10), 0);
}

// Writes one capture as a PGM into the build tree, for a look at it.
TEST_F(CaptureTest, SavesOneCaptureForInspection) {
    GuardedBuffer buffer(s.ImageSize());
    s.RegisterCaptureBuffer(buffer.bytes.data());
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(s.Capture(features, length), 0);
    const int width = buffer.bytes[0] | (buffer.bytes[1] << 8), height = buffer.bytes[2] | (buffer.bytes[3] << 8);
    const std::string path = std::string(HALVARD_TEST_OUTPUT_DIR) + "/sim_capture.pgm";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // This is a binary PGM header, followed by the raw pixels from byte 4 on, one byte each with
    // 255 as the maximum.
    std::fprintf(f, "P5\n%d %d\n255\n", width, height);
    EXPECT_EQ(std::fwrite(buffer.bytes.data() + 4, 1, buffer.pixels, f), buffer.pixels);
    std::fclose(f);
    s.RegisterCaptureBuffer(nullptr);
}

}  // namespace
}  // namespace halvard::sim::test
