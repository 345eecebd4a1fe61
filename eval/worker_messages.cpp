/*
 * Encodes and decodes the frames exchanged with the libfprint worker. MessageWriter appends single
 * bytes, little-endian 32-bit integers and blobs prefixed with their length. MessageReader takes
 * the fields back in the same order. Each Decode function ends with IfWhole, so a body that runs
 * short or has bytes left over gives nullopt. Counts read from a body are capped before anything
 * is sized by them. SendFrame and ReceiveFrame add and strip a four-byte little-endian length,
 * looping until every byte has moved.
 */
#include "eval/worker_messages.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace halvard::eval {
namespace {

// Bounds on what a message may claim, so a damaged one cannot ask for memory
// it does not hold.
constexpr int32_t kMostImages = 1000;
constexpr int32_t kMostPrints = 1'000'000;
constexpr int32_t kMostSide = 5000;

void PutImage(MessageWriter& out, const fprint::GreyImage& image) {
    out.I32(image.size.width);
    out.I32(image.size.height);
    // At most width times height pixels are sent, so extra bytes in a larger span stay out of the
    // frame. A span that is too short is sent as it is, and GetImage on the other side then
    // refuses it.
    out.Blob(image.pixels.first(std::min(image.pixels.size(), image.size.Pixels())));
}

bool GetImage(MessageReader& in, OwnedImage& image) {
    image.size.width = in.I32();
    image.size.height = in.I32();
    image.pixels = in.Blob();
    // The pixel count must match the size exactly: a 4x3 image must carry 12 bytes, and each side
    // is limited to kMostSide.
    return in.Ok() && image.size.Valid() && image.size.width <= kMostSide && image.size.height <= kMostSide &&
           image.pixels.size() == image.size.Pixels();
}

void PutRead(MessageWriter& out, const ImageRead& read) {
    out.U8(read.read ? 1 : 0);
    out.Blob(read.print);
}

// Returns the decoded value only when no read ran short and the whole body was consumed. Bytes
// left over mean the two sides disagree on the layout.
template <typename T> std::optional<T> IfWhole(const MessageReader& in, T value) {
    if (!in.Ok() || !in.AtEnd()) return std::nullopt;
    return value;
}

}  // namespace

void MessageWriter::I32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) body_.push_back(static_cast<uint8_t>(u >> shift));
}

void MessageWriter::Blob(std::span<const uint8_t> bytes) {
    // The length goes out as an I32, and on the reading side Count refuses any length above
    // kMostMessageBytes.
    I32(static_cast<int32_t>(bytes.size()));
    body_.insert(body_.end(), bytes.begin(), bytes.end());
}

void MessageWriter::Text(std::string_view text) {
    Blob({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::span<const uint8_t> MessageReader::Take(size_t n) {
    // The check is written as remaining bytes against n so that at_ + n cannot overflow. Once a
    // take fails, every later take fails as well and returns an empty span.
    if (!ok_ || body_.size() - at_ < n) {
        ok_ = false;
        return {};
    }
    const auto out = body_.subspan(at_, n);
    at_ += n;
    return out;
}

uint8_t MessageReader::U8() {
    const auto b = Take(1);
    return b.empty() ? 0 : b[0];
}

int32_t MessageReader::I32() {
    const auto b = Take(4);
    if (b.empty()) return 0;
    uint32_t u = 0;
    // Rebuilds the little-endian value starting from the highest byte.
    for (int i = 3; i >= 0; --i) u = (u << 8) | b[static_cast<size_t>(i)];
    return static_cast<int32_t>(u);
}

int32_t MessageReader::Count(int32_t most) {
    const int32_t n = I32();
    if (n < 0 || n > most) {
        ok_ = false;
        return 0;
    }
    return n;
}

std::vector<uint8_t> MessageReader::Blob() {
    // A failed take and a valid zero-length blob both give an empty vector; only Ok() tells them
    // apart.
    const int32_t n = Count(static_cast<int32_t>(kMostMessageBytes));
    const auto b = Take(static_cast<size_t>(n));
    return {b.begin(), b.end()};
}

std::string MessageReader::Text() {
    const auto bytes = Blob();
    return {bytes.begin(), bytes.end()};
}

bool SendFrame(int fd, std::span<const uint8_t> body) {
    if (body.size() > kMostMessageBytes) return false;
    std::array<uint8_t, 4> header{};
    // Bodies above kMostMessageBytes were already refused, so the length always fits in the four
    // header bytes.
    for (size_t i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(body.size() >> (8 * i));
    for (std::span<const uint8_t> part : {std::span<const uint8_t>(header), body}) {
        while (!part.empty()) {
            // MSG_NOSIGNAL: a peer that died is a failed send, not SIGPIPE.
            const ssize_t n = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            // A send interrupted by a signal is retried. After a short send, the loop continues
            // with the rest of the part.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            part = part.subspan(static_cast<size_t>(n));
        }
    }
    return true;
}

namespace {

bool ReceiveAll(int fd, std::span<uint8_t> out) {
    while (!out.empty()) {
        const ssize_t n = ::recv(fd, out.data(), out.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // A return of zero means the peer closed the stream, possibly partway through a frame; the
        // frame is then lost.
        if (n <= 0) return false;
        out = out.subspan(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<MessageBody> ReceiveFrame(int fd) {
    std::array<uint8_t, 4> header{};
    if (!ReceiveAll(fd, header)) return std::nullopt;
    size_t length = 0;
    for (size_t i = 0; i < 4; ++i) length |= size_t{header[i]} << (8 * i);
    // The length is checked before allocating, so a damaged header cannot ask for a huge buffer.
    if (length > kMostMessageBytes) return std::nullopt;
    MessageBody body(length);
    if (!ReceiveAll(fd, body)) return std::nullopt;
    return body;
}

MessageBody EncodeHello(const WorkerHello& hello) {
    MessageWriter out;
    out.U8(hello.ready ? 1 : 0);
    out.I32(hello.stages);
    out.Text(hello.failure);
    return out.Body();
}

std::optional<WorkerHello> DecodeHello(std::span<const uint8_t> body) {
    MessageReader in(body);
    WorkerHello hello;
    hello.ready = in.U8() != 0;
    hello.stages = in.Count(1000);
    hello.failure = in.Text();
    return IfWhole(in, hello);
}

MessageBody EncodeEnrollRequest(std::span<const fprint::GreyImage> images) {
    MessageWriter out;
    out.U8(static_cast<uint8_t>(WorkerRequestKind::Enroll));
    out.I32(static_cast<int32_t>(images.size()));
    for (const auto& image : images) PutImage(out, image);
    return out.Body();
}

MessageBody EncodeIdentifyRequest(std::span<const PrintBytes> gallery, fprint::GreyImage probe) {
    MessageWriter out;
    out.U8(static_cast<uint8_t>(WorkerRequestKind::Identify));
    out.I32(static_cast<int32_t>(gallery.size()));
    for (const PrintBytes& print : gallery) out.Blob(print);
    PutImage(out, probe);
    return out.Body();
}

std::optional<WorkerRequest> DecodeRequest(std::span<const uint8_t> body) {
    MessageReader in(body);
    WorkerRequest request;
    const uint8_t kind = in.U8();
    if (kind == static_cast<uint8_t>(WorkerRequestKind::Enroll)) {
        request.kind = WorkerRequestKind::Enroll;
        const int32_t n = in.Count(kMostImages);
        // n is capped at kMostImages before the resize. After a refused count n is zero and Ok()
        // is false, so IfWhole rejects the message.
        request.images.resize(static_cast<size_t>(n));
        for (OwnedImage& image : request.images)
            if (!GetImage(in, image)) return std::nullopt;
    } else if (kind == static_cast<uint8_t>(WorkerRequestKind::Identify)) {
        request.kind = WorkerRequestKind::Identify;
        const int32_t n = in.Count(kMostPrints);
        // The loop also stops once the reader fails, so a large claimed count cannot cost more
        // reads than the body holds.
        for (int32_t i = 0; i < n && in.Ok(); ++i) request.gallery.push_back(in.Blob());
        request.images.resize(1);
        if (!GetImage(in, request.images.front())) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return IfWhole(in, std::move(request));
}

MessageBody EncodeReply(bool deviceReady, DeviceHeat heat, std::string_view failure, const MessageBody& payload) {
    MessageWriter out;
    out.U8(deviceReady ? 1 : 0);
    out.U8(static_cast<uint8_t>(heat));
    out.Text(failure);
    out.Blob(payload);
    return out.Body();
}

std::optional<WorkerReply> DecodeReply(std::span<const uint8_t> body) {
    MessageReader in(body);
    WorkerReply reply;
    reply.deviceReady = in.U8() != 0;
    const uint8_t heat = in.U8();
    // A heat byte above DeviceHeat::Hot is refused instead of being cast into an enum value out of
    // range.
    if (heat > static_cast<uint8_t>(DeviceHeat::Hot)) return std::nullopt;
    reply.heat = static_cast<DeviceHeat>(heat);
    reply.failure = in.Text();
    reply.payload = in.Blob();
    return IfWhole(in, std::move(reply));
}

MessageBody EncodeEnrollment(const LibfprintEnrollment& enrollment) {
    MessageWriter out;
    out.Blob(enrollment.print);
    out.I32(static_cast<int32_t>(enrollment.images.size()));
    for (const ImageRead& read : enrollment.images) PutRead(out, read);
    out.I32(enrollment.refusedImages);
    out.Text(enrollment.failure);
    return out.Body();
}

std::optional<LibfprintEnrollment> DecodeEnrollment(std::span<const uint8_t> body) {
    MessageReader in(body);
    LibfprintEnrollment enrollment;
    enrollment.print = in.Blob();
    const int32_t n = in.Count(kMostImages);
    for (int32_t i = 0; i < n && in.Ok(); ++i) {
        ImageRead read;
        read.read = in.U8() != 0;
        read.print = in.Blob();
        enrollment.images.push_back(std::move(read));
    }
    enrollment.refusedImages = in.Count(kMostImages);
    enrollment.failure = in.Text();
    return IfWhole(in, std::move(enrollment));
}

MessageBody EncodeDecision(const LibfprintDecision& decision) {
    MessageWriter out;
    out.U8(decision.read ? 1 : 0);
    out.U8(decision.matched ? 1 : 0);
    out.I32(decision.matchIndex);
    out.Text(decision.failure);
    out.I32(static_cast<int32_t>(decision.scores.size()));
    for (int score : decision.scores) out.I32(score);
    return out.Body();
}

std::optional<LibfprintDecision> DecodeDecision(std::span<const uint8_t> body) {
    MessageReader in(body);
    LibfprintDecision decision;
    decision.read = in.U8() != 0;
    decision.matched = in.U8() != 0;
    decision.matchIndex = in.I32();
    decision.failure = in.Text();
    // Like the gallery loop, this one stops at the first failed read, so the large cap costs
    // nothing on a short body.
    const int32_t n = in.Count(kMostPrints * 10);
    for (int32_t i = 0; i < n && in.Ok(); ++i) decision.scores.push_back(in.I32());
    if (decision.matchIndex < -1) return std::nullopt;
    return IfWhole(in, std::move(decision));
}

}  // namespace halvard::eval
