#include "virtual_reader.h"

#include <unistd.h>

#include <cstdlib>

#include "finger_pose.h"
#include "finger_renderer.h"
#include "rng.h"

namespace fprint_test {
namespace {

constexpr uint64_t kFingerSeed = 0x46505254;

}  // namespace

const std::string& UseVirtualReader() {
    // The device leaves its socket behind; the process removes it when it ends.
    struct SocketPath {
        std::string path = "/tmp/halvard-fprint-test-" + std::to_string(::getpid()) + ".sock";
        SocketPath() { ::setenv("FP_VIRTUAL_IMAGE", path.c_str(), 1); }
        ~SocketPath() { ::unlink(path.c_str()); }
    };
    static const SocketPath socket;
    return socket.path;
}

bool VirtualReader::SendImage(std::span<const uint8_t> pixels, halvard::fingerprint::ImageSize size) {
    return socket_.SendImage(pixels, size);
}

// Negative headers are commands: -1 a retry, -2 an error with its code, -5 a removal.
bool VirtualReader::SendRetry(int retryCode) { return socket_.SendMessage(-1, retryCode); }
bool VirtualReader::SendError(int errorCode) { return socket_.SendMessage(-2, errorCode); }
bool VirtualReader::SendRemoval() { return socket_.SendMessage(-5, 0); }

std::vector<uint8_t> FingerImage(int32_t finger, uint32_t capture) {
    using namespace halvard::fingerprint;
    std::vector<uint8_t> pixels(kFingerImage.Pixels());
    Rng rng(MixSeed(kFingerSeed ^ (uint64_t{capture} << 32) ^ static_cast<uint32_t>(finger)));
    const Pose pose = RandomPose(rng);
    RenderFinger(kFingerSeed, finger, pose, rng.Next(), kFingerImage, pixels);
    return pixels;
}

}  // namespace fprint_test
