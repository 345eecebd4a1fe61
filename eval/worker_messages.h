// What halvard-eval and its libfprint worker process say to each other over a
// stream socket. Each message is a frame: its body's length (32 bits), then
// the body, a sequence of fields written and read in the same order. The
// worker greets once (whether its device opened, its enrollment stages), then
// answers each request with one reply.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eval/libfprint_results.h"
#include "image_size.h"
#include "minutia_features.h"

namespace halvard::eval {

using MessageBody = std::vector<uint8_t>;

class MessageWriter {
public:
    void U8(uint8_t value) { body_.push_back(value); }
    void I32(int32_t value);
    void Blob(std::span<const uint8_t> bytes);
    void Text(std::string_view text);
    const MessageBody& Body() const { return body_; }

private:
    MessageBody body_;
};

// Reads fields in order; a field past the body's end reads as zero or empty
// and Ok() turns false, so a damaged message is refused as a whole.
class MessageReader {
public:
    explicit MessageReader(std::span<const uint8_t> body) : body_(body) {}
    uint8_t U8();
    int32_t I32();
    std::vector<uint8_t> Blob();
    std::string Text();
    int32_t Count(int32_t most);  // a count, refused when negative or above `most`
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == body_.size(); }

private:
    std::span<const uint8_t> Take(size_t n);
    std::span<const uint8_t> body_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The largest frame either side accepts: galleries of many prints, and images
// up to libfprint's virtual device's limit of 5000 pixels a side.
inline constexpr size_t kMostMessageBytes = size_t{64} << 20;

// Sends one frame; false when the socket failed (the peer gone).
bool SendFrame(int fd, std::span<const uint8_t> body);
// Receives one frame; nullopt at the end of the stream, on a failure or for a
// frame larger than kMostMessageBytes.
std::optional<MessageBody> ReceiveFrame(int fd);

// The worker's greeting.
struct WorkerHello {
    bool ready = false;
    int stages = 0;
    std::string failure;
};

// An image the request carries.
struct OwnedImage {
    std::vector<uint8_t> pixels;  // row-major, first row at the top
    fingerprint::ImageSize size;
};

enum class WorkerRequestKind : uint8_t { Enroll = 1, Identify = 2 };

struct WorkerRequest {
    WorkerRequestKind kind = WorkerRequestKind::Enroll;
    std::vector<OwnedImage> images;  // Enroll: the images in order; Identify: the probe alone
    std::vector<PrintBytes> gallery; // Identify: the prints, in order
};

MessageBody EncodeHello(const WorkerHello& hello);
std::optional<WorkerHello> DecodeHello(std::span<const uint8_t> body);
MessageBody EncodeEnrollRequest(std::span<const fprint::GreyImage> images);
MessageBody EncodeIdentifyRequest(std::span<const PrintBytes> gallery, fprint::GreyImage probe);
std::optional<WorkerRequest> DecodeRequest(std::span<const uint8_t> body);
// Every reply starts with the state of the worker's device after the
// request: a device that gave up (an image lost on the way) answers no more,
// and one that got hot refuses to work for minutes.
struct WorkerReply {
    bool deviceReady = false;
    DeviceHeat heat = DeviceHeat::Cold;
    std::string failure;
    MessageBody payload;
};
MessageBody EncodeReply(bool deviceReady, DeviceHeat heat, std::string_view failure, const MessageBody& payload);
std::optional<WorkerReply> DecodeReply(std::span<const uint8_t> body);
MessageBody EncodeEnrollment(const LibfprintEnrollment& enrollment);
std::optional<LibfprintEnrollment> DecodeEnrollment(std::span<const uint8_t> body);
MessageBody EncodeDecision(const LibfprintDecision& decision);
std::optional<LibfprintDecision> DecodeDecision(std::span<const uint8_t> body);

}  // namespace halvard::eval
