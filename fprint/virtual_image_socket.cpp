#include "virtual_image_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

namespace halvard::fprint {
namespace {

constexpr auto kListenWait = std::chrono::seconds(10);

}  // namespace

VirtualImageSocket::~VirtualImageSocket() {
    if (fd_ >= 0) ::close(fd_);
}

// The device reads a connection while a capture is active, and a new
// connection replaces the old one. So each message goes over a connection of its
// own, and the previous one stays open until then: closing it at once could
// end it before the device has read all of it.
bool VirtualImageSocket::Connect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // A write the device never reads ends instead of hanging.
            const timeval limit{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            fd_ = fd;
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool VirtualImageSocket::Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

bool VirtualImageSocket::SendMessage(int first, int second, std::span<const uint8_t> payload) {
    const std::array<int, 2> header{first, second};
    return Connect() && Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(header.data()), sizeof header)) && Write(payload);
}

bool VirtualImageSocket::SendImage(std::span<const uint8_t> pixels, fingerprint::ImageSize size) {
    return size.Valid() && pixels.size() >= size.Pixels() && SendMessage(size.width, size.height, pixels.first(size.Pixels()));
}

}  // namespace halvard::fprint
