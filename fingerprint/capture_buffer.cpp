#include "capture_buffer.h"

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
    if (r.owner != this || r.buffer == nullptr || r.size != frame_ || r.generation != g_generation.load()) return {};
    return {r.buffer + kCaptureHeaderBytes, frame_.Pixels()};
}

void CaptureBuffers::ForgetAll() { ++g_generation; }

}  // namespace halvard::fingerprint
