// One recorded real reader, replayed by umockdev (run under replay.sh, which
// names the recording in HALVARD_RECORDING), through the libfprint module as
// the application loads it. The tests run in this order in one process: the
// recording's traffic is used up once.
//  1. the device list shows the reader as one that captures;
//  2. a capture places libfprint's image (the recording's capture.png,
//     decoded by Qt) in the frame pixel for pixel, upright;
//  3. a capture after the recorded traffic has run out ends, with an image or
//     with a failure and its reason text, but never hangs;
//  4. the minutiae of step 2 coincide with those the module reports for the
//     same image fed upright to libfprint's virtual image device.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture_buffer.h"
#include "feature_set.h"
#include "fprint_module.h"
#include "virtual_reader.h"

namespace fprint_test {
namespace {

namespace fs = std::filesystem;
using halvard::fingerprint::FeatureSet;
using halvard::fingerprint::ImageSize;
using Clock = std::chrono::steady_clock;

constexpr float kMaxOffset = 2.0f;                                    // pixels
constexpr float kMaxTurn = 15.0f * std::numbers::pi_v<float> / 180.0f;  // radians
// A replayed capture takes up to 6 s (the SPI reader); the module's time-out
// for one that never comes.
constexpr int32_t kCaptureTimeoutMs = 20000;

fs::path Recording() {
    const char* dir = std::getenv("HALVARD_RECORDING");
    return dir ? fs::path(dir) : fs::path();
}

// The driver that reads the recording: its name up to the first '-'.
std::string Driver() {
    const std::string name = Recording().filename().string();
    return name.substr(0, name.find('-'));
}

struct Picture {
    ImageSize size;
    std::vector<uint8_t> pixels;  // top row first
};

Picture RecordedImage() {
    const QImage png = QImage(QString::fromStdString((Recording() / "capture.png").string())).convertToFormat(QImage::Format_Grayscale8);
    Picture picture{{png.width(), png.height()}, {}};
    for (int y = 0; y < png.height(); ++y) picture.pixels.insert(picture.pixels.end(), png.constScanLine(y), png.constScanLine(y) + png.width());
    return picture;
}

// The frame as the page shows it (top row first), from a capture buffer.
std::vector<uint8_t> FramePicture(const std::vector<uint8_t>& captureBuffer, ImageSize frame) {
    std::vector<uint8_t> picture(frame.Pixels());
    halvard::fingerprint::TurnRows(std::span(captureBuffer).subspan(4), frame, picture);
    return picture;
}

// The image centred in the frame, unscaled, white around, cropped when larger.
std::vector<uint8_t> Placed(const Picture& image, ImageSize frame) {
    auto half = [](int d) { return static_cast<int>(std::floor(d / 2.0)); };
    const int dx = half(frame.width - image.size.width), dy = half(frame.height - image.size.height);
    std::vector<uint8_t> out(frame.Pixels(), 255);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int ix = x - dx, iy = y - dy;
            if (ix >= 0 && iy >= 0 && ix < image.size.width && iy < image.size.height)
                out[static_cast<size_t>(y * frame.width + x)] = image.pixels[static_cast<size_t>(iy * image.size.width + ix)];
        }
    return out;
}

std::string LastErrorText(const FprintSensor& sensor) {
    std::array<char, 256> text{};
    sensor.m.last_error_text(text.data(), static_cast<int32_t>(text.size()));
    return text.data();
}

// What the tests hand on to each other.
struct Shared {
    int replayedIndex = -1;
    int virtualIndex = -1;
    std::optional<FeatureSet> replayedFeatures;
};
Shared& State() {
    static Shared shared;
    return shared;
}

class ReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseVirtualReader(); }  // before libfprint starts

    void SetUp() override {
        ASSERT_FALSE(Recording().empty()) << "run under tests/fprint_replay/replay.sh";
        const auto [width, height] = sensor.ImageSize();
        frame = {width, height};
        captureBuffer.assign(4 + frame.Pixels(), 0);
        ASSERT_EQ(sensor.RegisterCaptureBuffer(captureBuffer.data()), 1);
    }

    FprintSensor sensor;
    ImageSize frame;
    std::vector<uint8_t> captureBuffer;
};

TEST_F(ReplayTest, TheDeviceListShowsTheReaderAsOneThatCaptures) {
    std::array<HalvardDeviceInfo, 8> devices{};
    const int32_t count = sensor.m.list_devices(devices.data(), static_cast<int32_t>(devices.size()));
    ASSERT_GE(count, 2) << "the replayed reader and the virtual one";
    for (int i = 0; i < std::min<int32_t>(count, static_cast<int32_t>(devices.size())); ++i) {
        const HalvardDeviceInfo& d = devices[static_cast<size_t>(i)];
        std::printf("device: index %d, capture %d, driver %s, name %s\n", d.index, d.can_capture, d.driver, d.name);
        if (Driver() == d.driver) {
            EXPECT_EQ(d.can_capture, 1);
            EXPECT_GE(d.index, 0);
            EXPECT_GT(std::string(d.name).size(), 0u);
            State().replayedIndex = d.index;
        }
        if (std::string(d.driver) == "virtual_image") State().virtualIndex = d.index;
    }
    ASSERT_GE(State().replayedIndex, 0) << "no " << Driver() << " reader listed";
    ASSERT_GE(State().virtualIndex, 0);
}

TEST_F(ReplayTest, ACaptureShowsTheRecordedImageUprightInTheFramePixelForPixel) {
    ASSERT_GE(State().replayedIndex, 0);
    ASSERT_EQ(sensor.Select(State().replayedIndex), 1);
    ASSERT_EQ(sensor.SensorOpen(), 1) << LastErrorText(sensor);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    const int32_t result = sensor.Capture(features, length, kCaptureTimeoutMs);
    ASSERT_EQ(result, 0) << LastErrorText(sensor);

    const Picture recorded = RecordedImage();
    ASSERT_GT(recorded.pixels.size(), 0u);
    const std::vector<uint8_t> shown = FramePicture(captureBuffer, frame);
    const std::vector<uint8_t> expected = Placed(recorded, frame);
    const auto differing = std::inner_product(shown.begin(), shown.end(), expected.begin(), size_t{0}, std::plus<>(),
                                              [](uint8_t a, uint8_t b) { return size_t{a != b}; });
    EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
    // Upside down would differ: the test can tell.
    std::vector<uint8_t> flipped(expected.size());
    halvard::fingerprint::TurnRows(expected, frame, flipped);
    EXPECT_NE(flipped, shown);

    const auto set = halvard::fingerprint::DecodeFeatures(features);
    ASSERT_TRUE(set);
    std::printf("recording %s: image %d x %d, %zu minutiae, verdict %d\n", Recording().filename().c_str(),
                recorded.size.width, recorded.size.height, set->minutiae.size(), sensor.QueryInt(HSM_SwipeVerdict));
    State().replayedFeatures = *set;
}

TEST_F(ReplayTest, ACaptureAfterTheRecordedTrafficEndsEndsWithoutHanging) {
    ASSERT_GE(State().replayedIndex, 0);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    constexpr int32_t kTimeoutMs = 2000;
    const auto started = Clock::now();
    const int32_t result = sensor.Capture(features, length, kTimeoutMs);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // The time-out, the module's moment for libfprint to end the cancelled
    // capture, and room for a loaded machine.
    EXPECT_LT(took.count(), kTimeoutMs + 1500);
    if (result == 0) {
        std::printf("after the recording: a capture again (%lld ms)\n", static_cast<long long>(took.count()));
    } else {
        const std::string text = LastErrorText(sensor);
        std::printf("after the recording: reason %d, \"%s\" (%lld ms)\n", ReasonOf(result), text.c_str(),
                    static_cast<long long>(took.count()));
        EXPECT_LT(result, 0);
        EXPECT_FALSE(text.empty());
    }
    // The next command on a reader that stopped answering ends as well: the
    // capture waits (up to its time-out) for libfprint to let go of the
    // reader, which is then opened afresh.
    const auto nextStarted = Clock::now();
    const int32_t next = sensor.Capture(features, length, kTimeoutMs);
    const auto nextTook = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - nextStarted);
    EXPECT_LT(nextTook.count(), kTimeoutMs + 1500);
    const std::string nextText = next < 0 ? LastErrorText(sensor) : std::string("an image");
    std::printf("then: %d, \"%s\" (%lld ms)\n", next < 0 ? ReasonOf(next) : 0, nextText.c_str(),
                static_cast<long long>(nextTook.count()));
    EXPECT_FALSE(nextText.empty());

    // Once libfprint lets go of a reader that did not end a cancelled
    // capture, the reader opens afresh; until then opening says why not.
    const auto openFrom = Clock::now();
    int32_t opened = sensor.SensorOpen();
    while (opened != 1 && Clock::now() - openFrom < std::chrono::seconds(6)) {
        EXPECT_EQ(ReasonOf(opened), HSR_Busy);
        EXPECT_EQ(LastErrorText(sensor), "the reader did not end a cancelled capture");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        opened = sensor.SensorOpen();
    }
    std::printf("open: %s after %lld ms\n", opened == 1 ? "open" : "still held by its cancelled capture",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - openFrom).count()));
}

// The recordings whose drivers hand out images flagged as partial (swipe
// readers whose strips are assembled into one picture).
bool IsMarkedPartialByItsDriver(const std::string& recording) {
    static const std::set<std::string> partial{"aes2501", "egis0570", "elan", "elan-cobo", "elanspi", "upektc_img"};
    return partial.contains(recording);
}

TEST_F(ReplayTest, TheMinutiaeCoincideWithThoseOfTheImageFedUprightToTheVirtualDevice) {
    ASSERT_TRUE(State().replayedFeatures);
    ASSERT_GE(State().virtualIndex, 0);
    ASSERT_EQ(sensor.Select(State().virtualIndex), 1);
    ASSERT_EQ(sensor.SensorOpen(), 1) << LastErrorText(sensor);
    const Picture recorded = RecordedImage();
    VirtualReader reader;
    ASSERT_TRUE(reader.SendImage(recorded.pixels, recorded.size));
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(sensor.Capture(features, length, kCaptureTimeoutMs), 0) << LastErrorText(sensor);
    const auto fed = halvard::fingerprint::DecodeFeatures(features);
    ASSERT_TRUE(fed);

    const FeatureSet& replayed = *State().replayedFeatures;
    // Swipe readers' drivers mark their assembled images as partial, and
    // libfprint's detector then drops the minutiae on the print's perimeter;
    // the virtual device does not, so it may find more there. Every minutia
    // the module reports must still be one of those found upright.
    if (IsMarkedPartialByItsDriver(Recording().filename().string()))
        EXPECT_LE(replayed.minutiae.size(), fed->minutiae.size());
    else
        EXPECT_EQ(replayed.minutiae.size(), fed->minutiae.size());
    size_t unmatched = 0;
    float worstOffset = 0, worstTurn = 0;
    for (const auto& m : replayed.minutiae) {
        bool found = false;
        for (const auto& n : fed->minutiae) {
            const float offset = std::hypot(m.x - n.x, m.y - n.y);
            float turn = std::fabs(m.direction - n.direction);
            turn = std::min(turn, 2 * std::numbers::pi_v<float> - turn);
            if (offset <= kMaxOffset && turn <= kMaxTurn) {
                found = true;
                worstOffset = std::max(worstOffset, offset);
                worstTurn = std::max(worstTurn, turn);
                break;
            }
        }
        unmatched += !found;
    }
    EXPECT_EQ(unmatched, 0u) << "of " << replayed.minutiae.size();
    std::printf("minutiae: %zu replayed, %zu fed, %zu without a match; worst %.1f px, %.1f degrees\n",
                replayed.minutiae.size(), fed->minutiae.size(), unmatched, worstOffset,
                worstTurn * 180.0f / std::numbers::pi_v<float>);
}

}  // namespace
}  // namespace fprint_test
