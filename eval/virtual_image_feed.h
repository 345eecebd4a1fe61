// Feeds grey images to libfprint's virtual image device over its socket: the
// width and height as native ints, then the pixels, one image per connection.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image_size.h"

namespace halvard::eval {

class VirtualImageFeed {
public:
    explicit VirtualImageFeed(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~VirtualImageFeed();
    VirtualImageFeed(const VirtualImageFeed&) = delete;
    VirtualImageFeed& operator=(const VirtualImageFeed&) = delete;

    // Connects anew (waiting, bounded, for the device to listen) and sends the
    // image. False when the device never listened or the write failed.
    bool Send(std::span<const uint8_t> pixels, fingerprint::ImageSize size);

private:
    bool Connect();
    bool Write(std::span<const uint8_t> bytes);
    std::string socketPath_;
    int fd_ = -1;
};

}  // namespace halvard::eval
