/*
 * Answers size and registration requests by writing the frame's width and height into a buffer
 * header. A registration also remembers that buffer for the calling thread, and later only that
 * thread gets the pixels behind its own header. A global generation count, raised by ForgetAll,
 * voids every earlier registration at once.
 */
#include "capture_buffer.h"

#include <algorithm>
#include <atomic>

#include "sensor_module_abi.h"

namespace halvard::fingerprint {
namespace {

struct Registration {
    const CaptureBuffers* owner = nullptr;
    uint8_t* buffer = nullptr;
    ImageSize size;
    uint64_t generation = 0;
};
// Thread-local, so a capture can reach only the buffer its own thread registered.
thread_local Registration t_registration;
std::atomic<uint64_t> g_generation{1};

}  // namespace

bool CaptureBuffers::Handle(int32_t request, uint8_t* header) {
    const bool registering = request == HSI_RegisterCaptureBuffer;
    if (header == nullptr || (!registering && request != HSI_QuerySize)) {
        if (registering) t_registration = {};
        return false;
    }
    header[0] = static_cast<uint8_t>(frame_.width & 0xFF);
    header[1] = static_cast<uint8_t>(frame_.width >> 8);
    header[2] = static_cast<uint8_t>(frame_.height & 0xFF);
    header[3] = static_cast<uint8_t>(frame_.height >> 8);
    if (registering) t_registration = {this, header, frame_, g_generation.load()};
    return true;
}

std::span<uint8_t> CaptureBuffers::Pixels() const {
    const Registration& r = t_registration;
    // The buffer is used only if this object registered it, with the same frame, and no ForgetAll
    // came after the registration.
    if (r.owner != this || r.buffer == nullptr || r.size != frame_ || r.generation != g_generation.load()) return {};
    return {r.buffer + kCaptureHeaderBytes, frame_.Pixels()};
}

bool CaptureBuffers::WritePicture(std::span<const uint8_t> topFirst) const {
    const std::span<uint8_t> out = Pixels();
    if (out.empty() || topFirst.size() < frame_.Pixels()) return false;
    TurnRows(topFirst, frame_, out);
    return true;
}

void TurnRows(std::span<const uint8_t> rows, ImageSize size, std::span<uint8_t> out) {
    if (!size.Valid() || rows.size() < size.Pixels() || out.size() < size.Pixels()) return;
    const auto width = static_cast<size_t>(size.width);
    // Source row y lands at row h-1-y: with height 3, row 0 goes to row 2.
    for (size_t y = 0, h = static_cast<size_t>(size.height); y < h; ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    out.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * width));
}

void CaptureBuffers::ForgetAll() { ++g_generation; }

}  // namespace halvard::fingerprint
