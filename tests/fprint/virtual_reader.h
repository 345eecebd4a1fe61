// libfprint's virtual image device, fed from a test: each test process gets a
// socket path of its own (FP_VIRTUAL_IMAGE, set before libfprint starts), and
// images drawn by the shared finger renderer are sent as libfprint expects
// them: width and height as native ints, then the grey pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image_size.h"
#include "virtual_image_socket.h"

namespace fprint_test {

// Sets FP_VIRTUAL_IMAGE to this process's socket path (once) and returns it.
const std::string& UseVirtualReader();

class VirtualReader {
public:
    // Feeds the device listening on socketPath; by default this process's own.
    explicit VirtualReader(std::string socketPath = UseVirtualReader()) : socket_(std::move(socketPath)) {}
    VirtualReader(const VirtualReader&) = delete;
    VirtualReader& operator=(const VirtualReader&) = delete;

    // Each waits (bounded) for the device to listen, i.e. to be open; a socket
    // that does not exist yet counts as not listening.
    bool SendImage(std::span<const uint8_t> pixels, halvard::fingerprint::ImageSize size);
    bool SendRetry(int retryCode);  // the next capture ends with that retry
    bool SendError(int errorCode);  // the next capture fails with that FpDeviceError
    bool SendRemoval();             // the device disappears, as when unplugged

private:
    halvard::fprint::VirtualImageSocket socket_;
};

// The grey image of one capture of a finger drawn by the shared renderer (a
// normal pose; capture picks the pose and noise), at the simulated sensor's
// size.
inline constexpr halvard::fingerprint::ImageSize kFingerImage{254, 356};
std::vector<uint8_t> FingerImage(int32_t finger, uint32_t capture);

}  // namespace fprint_test
