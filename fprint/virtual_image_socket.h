// A client of libfprint's virtual image device: messages over the socket the
// device listens on (FP_VIRTUAL_IMAGE), each a header of two native ints and
// an optional payload. An image is its width and height, then its grey pixels;
// negative first words are commands (-1 retry, -2 error, -5 removal).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image_size.h"

namespace halvard::fprint {

class VirtualImageSocket {
public:
    explicit VirtualImageSocket(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~VirtualImageSocket();
    VirtualImageSocket(const VirtualImageSocket&) = delete;
    VirtualImageSocket& operator=(const VirtualImageSocket&) = delete;

    // Connects anew (waiting, bounded, for the device to listen, i.e. to be
    // open) and sends one message. False when the device never listened or
    // the write failed.
    bool SendMessage(int first, int second, std::span<const uint8_t> payload = {});
    bool SendImage(std::span<const uint8_t> pixels, fingerprint::ImageSize size);

private:
    bool Connect();
    bool Write(std::span<const uint8_t> bytes);
    std::string socketPath_;
    int fd_ = -1;
};

}  // namespace halvard::fprint
