// A test against the libfprint module and this process's virtual image
// device: the module opened, a capture buffer registered on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "fprint_module.h"
#include "virtual_reader.h"

namespace fprint_test {

inline constexpr int32_t kNoDevice = HSR_NoDevice;
inline constexpr int32_t kAborted = HSR_Aborted;
inline constexpr int32_t kTimeout = HSR_Timeout;
inline constexpr int32_t kNotImplemented = HSR_NotImplemented;
inline constexpr int32_t kNoMatch = HSR_NoMatch;

class FprintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseVirtualReader(); }

    void SetUp() override {
        ASSERT_EQ(sensor.SensorOpen(), 1);
        const auto [width, height] = sensor.ImageSize();
        frameWidth = width;
        frameHeight = height;
        captureBuffer.assign(4 + static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        ASSERT_EQ(sensor.RegisterCaptureBuffer(captureBuffer.data()), 1);
    }

    // Feeds one image and captures it.
    int32_t CaptureFed(const std::vector<uint8_t>& image, std::array<uint8_t, 500>& features, int32_t& length) {
        EXPECT_TRUE(reader.SendImage(image, kFingerImage));
        return sensor.Capture(features, length);
    }
    // A capture on a thread of its own, which registers the capture buffer
    // for itself as a page's capture thread does.
    struct Pending {
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        std::future<int32_t> result;
    };
    std::unique_ptr<Pending> CaptureAsync(int32_t timeoutMs = 5000) {
        auto pending = std::make_unique<Pending>();
        pending->result = std::async(std::launch::async, [this, p = pending.get(), timeoutMs] {
            sensor.RegisterCaptureBuffer(captureBuffer.data());
            return sensor.Capture(p->features, p->length, timeoutMs);
        });
        return pending;
    }
    // Returns once a capture started on another thread holds the sensor: a
    // short capture of this thread then finds it busy.
    bool WaitUntilCapturePending() {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::array<uint8_t, 500> features{};
            int32_t length = 0;
            if (ReasonOf(sensor.Capture(features, length, 20)) == HSR_Busy) return true;
        }
        return false;
    }
    std::array<uint8_t, 500> CaptureFinger(int32_t finger, uint32_t capture) {
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        EXPECT_EQ(CaptureFed(FingerImage(finger, capture), features, length), 0);
        return features;
    }

    FprintSensor sensor;
    VirtualReader reader;
    std::vector<uint8_t> captureBuffer;
    int frameWidth = 0, frameHeight = 0;
};

}  // namespace fprint_test
