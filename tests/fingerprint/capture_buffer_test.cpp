// The capture buffer contract every module shares: the header gets the size,
// and a capture writes only into the buffer its own thread registered.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "capture_buffer.h"
#include "sensor_module_abi.h"

namespace {

using halvard::fingerprint::CaptureBuffers;
using halvard::fingerprint::ImageSize;

constexpr ImageSize kFrame{300, 2};

TEST(CaptureBuffers, RegisteredPerThreadSizedByTheHeaderAndVoidAfterForgetAll) {
    CaptureBuffers buffers(kFrame);
    std::array<uint8_t, 4 + 600> buffer{};

    // A size query writes the header and registers nothing.
    ASSERT_TRUE(buffers.Handle(HSI_QuerySize, buffer.data()));
    EXPECT_EQ((std::array<uint8_t, 4>{buffer[0], buffer[1], buffer[2], buffer[3]}), (std::array<uint8_t, 4>{44, 1, 2, 0}));
    EXPECT_TRUE(buffers.Pixels().empty());

    ASSERT_TRUE(buffers.Handle(HSI_RegisterCaptureBuffer, buffer.data()));
    EXPECT_EQ(buffers.Pixels().data(), buffer.data() + 4);
    EXPECT_EQ(buffers.Pixels().size(), 600u);

    // Another thread, another module's buffers: nothing registered there.
    bool otherThreadSees = true;
    std::thread([&] { otherThreadSees = !buffers.Pixels().empty(); }).join();
    EXPECT_FALSE(otherThreadSees);
    EXPECT_TRUE(CaptureBuffers(kFrame).Pixels().empty());

    // Unknown requests and missing buffers are refused; a refused registration forgets.
    EXPECT_FALSE(buffers.Handle(7, buffer.data()));
    EXPECT_FALSE(buffers.Pixels().empty());
    EXPECT_FALSE(buffers.Handle(HSI_RegisterCaptureBuffer, nullptr));
    EXPECT_TRUE(buffers.Pixels().empty());

    ASSERT_TRUE(buffers.Handle(HSI_RegisterCaptureBuffer, buffer.data()));
    CaptureBuffers::ForgetAll();
    EXPECT_TRUE(buffers.Pixels().empty());
}

}  // namespace
