// The capture buffer contract of control code 603, the same for every sensor
// module: a thread registers its buffer (or only asks for the size), the first
// four bytes get width and height (little-endian 16-bit words), and a capture
// writes the pixels behind them, into the buffer its own thread registered and
// only with the geometry that buffer's header got. So a module never writes
// into another loop's (possibly freed) buffer, nor past a smaller one.
//
// The pixels are written bottom row first (the buffer becomes a bitmap's
// rows as they are): a module draws its picture top row first, as readers and
// the renderer hand images out, and WritePicture turns the row order.
#pragma once

#include <cstdint>
#include <span>

#include "image_size.h"

namespace halvard::fingerprint {

inline constexpr int kCaptureHeaderBytes = 4;

class CaptureBuffers {
public:
    explicit CaptureBuffers(ImageSize frame) : frame_(frame) {}

    // Code 603: request 3 writes the size into header; request 0 also registers
    // the buffer for the calling thread. Other requests (and a missing buffer)
    // are refused: false. A refused registration forgets the thread's buffer.
    bool Handle(int32_t request, uint8_t* header);
    // The pixels the calling thread's next capture may write; empty when the
    // thread registered nothing, or before the last Forget().
    std::span<uint8_t> Pixels() const;
    // Writes a picture of the frame's size (rows top first) into the calling
    // thread's buffer, bottom row first. False (nothing written) when the
    // thread has no buffer or the picture is smaller than the frame.
    bool WritePicture(std::span<const uint8_t> topFirst) const;
    // Every registration made so far is void (a module reset).
    static void ForgetAll();

private:
    ImageSize frame_;
};

// Copies a picture (size.height rows of size.width pixels, top row first)
// into out in the capture buffer's order, bottom row first. The same turn
// undoes itself, so it also reads a capture buffer back as a picture.
void TurnRows(std::span<const uint8_t> rows, ImageSize size, std::span<uint8_t> out);

}  // namespace halvard::fingerprint
