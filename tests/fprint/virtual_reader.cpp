#include "virtual_reader.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "finger_pose.h"
#include "finger_renderer.h"
#include "rng.h"

namespace fprint_test {
namespace {

constexpr uint64_t kFingerSeed = 0x46505254;
constexpr auto kListenWait = std::chrono::seconds(10);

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

VirtualReader::~VirtualReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Every message goes over a connection of its own. The device reads its
// connection as long as a capture is active, also a little past the image it
// delivered; a message sent on that connection later would be read while no
// capture waits for it. A new connection replaces the old one, and is read
// only once a capture is under way.
bool VirtualReader::Connect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const std::string& path = socketPath_;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // A write that libfprint never reads ends instead of hanging the test.
            const timeval limit{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            fd_ = fd;
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool VirtualReader::Send(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

bool VirtualReader::SendHeader(int first, int second, std::span<const uint8_t> payload) {
    const std::array<int, 2> header{first, second};
    return Connect() && Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(header.data()), sizeof header)) &&
           Send(payload);
}

bool VirtualReader::SendImage(std::span<const uint8_t> pixels, halvard::fingerprint::ImageSize size) {
    return pixels.size() >= size.Pixels() && SendHeader(size.width, size.height, pixels.first(size.Pixels()));
}

// Negative headers are commands: -1 a retry, -2 an error with its code, -5 a removal.
bool VirtualReader::SendRetry(int retryCode) { return SendHeader(-1, retryCode); }
bool VirtualReader::SendError(int errorCode) { return SendHeader(-2, errorCode); }
bool VirtualReader::SendRemoval() { return SendHeader(-5, 0); }

std::vector<uint8_t> FingerImage(int32_t finger, uint32_t capture) {
    using namespace halvard::fingerprint;
    std::vector<uint8_t> pixels(kFingerImage.Pixels());
    Rng rng(MixSeed(kFingerSeed ^ (uint64_t{capture} << 32) ^ static_cast<uint32_t>(finger)));
    const Pose pose = RandomPose(rng);
    RenderFinger(kFingerSeed, finger, pose, rng.Next(), kFingerImage, pixels);
    return pixels;
}

}  // namespace fprint_test
