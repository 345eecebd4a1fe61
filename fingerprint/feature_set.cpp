/*
 * Converts feature sets to and from the fixed feature buffer. Encoding first trims a set with
 * FittedToBuffer, which trades flow resolution for minutia room. It then writes the header, 5-byte
 * minutia records counted from the smallest rounded coordinates, and the flow as packed 4-bit
 * cells, and returns the bytes used. Decoding checks magic and kind and hands version 1 to its own
 * reader. Otherwise it checks every length against the span before reading. The raw-pointer
 * wrappers adapt both to module entry points.
 */
#include "feature_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace halvard::fingerprint {
namespace {

constexpr uint8_t kMagic0 = 'H';
constexpr uint8_t kMagic1 = 'F';
constexpr uint8_t kVersion = 2;
constexpr uint8_t kFirstVersion = 1;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kFirstVersionHeaderBytes = 8;
constexpr int kFirstVersionRecordBytes = 6;
constexpr int kFirstVersionMaxMinutiae = (kFeatureBufferBytes - kFirstVersionHeaderBytes) / kFirstVersionRecordBytes;  // 82
// Offsets from the origin larger than this are clamped when encoding, not rejected.
constexpr int kCoordinateLimit = 4095;  // 12 bits

void PutI16(uint8_t* p, int v) {
    // Out-of-range values saturate instead of wrapping: 40000 is written as 32767.
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}
// Reads the little-endian word as signed, so bytes 0xFF 0xFF give -1.
int GetI16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

uint8_t DirectionByte(float direction) {
    // A quarter turn gives 64. A direction just below 2*pi rounds to 256, which the mask turns
    // into 0.
    return static_cast<uint8_t>(static_cast<int>(std::lround(NormalizeDirection(direction) / kTwoPi * 256.0f)) & 0xFF);
}
// Bit 7 holds the bifurcation flag, so the weight is capped at 127 to leave it free.
uint8_t WeightByte(const Minutia& m) { return static_cast<uint8_t>((m.bifurcation ? 0x80 : 0) | std::min<int>(m.weight, 127)); }
void ReadWeightByte(uint8_t b, Minutia& m) {
    m.bifurcation = (b & 0x80) != 0;
    m.weight = static_cast<uint8_t>(b & 0x7F);
}

// Two cells per byte, rounded up: a 5 by 3 flow has 15 cells and needs 8 bytes.
int FlowBytes(const OrientationField& flow) { return flow.Empty() ? 0 : (flow.columns * flow.rows + 1) / 2; }

bool FlowEncodable(const OrientationField& flow) {
    // The header keeps block size, columns and rows in one byte each. The cells must fill the grid
    // exactly, since the encoder packs every cell.
    return !flow.Empty() && flow.blockSize <= 255 && flow.columns <= 255 && flow.rows <= 255 &&
           flow.cells.size() == static_cast<size_t>(flow.columns) * static_cast<size_t>(flow.rows);
}

std::optional<FeatureSet> DecodeFirstVersion(std::span<const uint8_t> bytes) {
    const int count = bytes[4];
    // The count is bounded, and the length is checked next, before any record is read past the
    // span.
    if (count > kFirstVersionMaxMinutiae) return std::nullopt;
    if (bytes.size() < static_cast<size_t>(kFirstVersionHeaderBytes + count * kFirstVersionRecordBytes)) return std::nullopt;
    FeatureSet set;
    set.kind = static_cast<FeatureKind>(bytes[3]);
    set.minutiae.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* rec = bytes.data() + kFirstVersionHeaderBytes + i * kFirstVersionRecordBytes;
        Minutia m;
        m.x = static_cast<float>(GetI16(rec));
        m.y = static_cast<float>(GetI16(rec + 2));
        // Back from 256 steps per turn to radians: 64 gives pi/2.
        m.direction = static_cast<float>(rec[4]) * kTwoPi / 256.0f;
        ReadWeightByte(rec[5], m);
        set.minutiae.push_back(m);
    }
    return set;
}

}  // namespace

float WrapAngle(float a) {
    // fmod keeps the sign, so the result lies in (-2*pi, 2*pi) before the shift: -3*pi/2 becomes
    // pi/2.
    a = std::fmod(a, kTwoPi);
    if (a <= -std::numbers::pi_v<float>) a += kTwoPi;
    if (a > std::numbers::pi_v<float>) a -= kTwoPi;
    return a;
}

float NormalizeDirection(float a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    // In float, a tiny negative angle plus 2*pi can round to exactly 2*pi, and that is mapped to
    // 0.
    return a >= kTwoPi ? 0.0f : a;
}

FeatureSet MakeCaptureFeatures(std::vector<Minutia> minutiae, OrientationField flow) {
    // Highest weight first. The stable sort keeps the extractor's order among equal weights, so
    // truncation drops the weakest.
    std::stable_sort(minutiae.begin(), minutiae.end(), [](const Minutia& a, const Minutia& b) { return a.weight > b.weight; });
    if (minutiae.size() > static_cast<size_t>(kMaxMinutiae)) minutiae.resize(static_cast<size_t>(kMaxMinutiae));
    return FeatureSet{FeatureKind::Capture, std::move(minutiae), std::move(flow)};
}

FeatureSet FittedToBuffer(const FeatureSet& set) {
    FeatureSet out;
    out.kind = set.kind;
    const int wanted = std::min<int>(static_cast<int>(set.minutiae.size()), kMaxMinutiae);
    // The minutiae the flow may not displace: a set of 40 needs room for all 40, a set of 90 needs
    // 64.
    const int needed = std::min(wanted, kMinutiaeBeforeFlow);
    // The flow as it is, then in blocks twice and four times as large.
    for (const int factor : {1, 2, 4}) {
        // A flow that cannot be encoded at all is left out rather than coarsened.
        if (!FlowEncodable(set.flow)) break;
        OrientationField flow = Coarsened(set.flow, factor);
        // A coarsened flow that still does not encode is skipped, and the next factor is tried.
        if (!FlowEncodable(flow)) continue;
        // With a 250-byte flow, room is (500 - 20 - 250) / 5 = 46 records, below 64, so a coarser
        // flow is tried.
        const int room = (kFeatureBufferBytes - kFeatureHeaderBytes - FlowBytes(flow)) / kMinutiaRecordBytes;
        if (room >= needed) {
            out.flow = std::move(flow);
            break;
        }
    }
    // When no factor fits, out.flow is still empty, and the minutiae get all 96 records.
    const int room = (kFeatureBufferBytes - kFeatureHeaderBytes - FlowBytes(out.flow)) / kMinutiaRecordBytes;
    // Keeps the first minutiae, so the set's own order decides which are dropped.
    out.minutiae.assign(set.minutiae.begin(), set.minutiae.begin() + std::min(wanted, room));
    return out;
}

int EncodeFeatures(const FeatureSet& original, std::span<uint8_t, kFeatureBufferBytes> out) {
    const FeatureSet set = FittedToBuffer(original);
    // Zeroing leaves the reserved bytes and the unused tail at 0 and lets the flow nibbles be ORed
    // in.
    std::fill(out.begin(), out.end(), uint8_t{0});
    const int count = static_cast<int>(set.minutiae.size());
    int originX = 0, originY = 0;
    if (count > 0) {
        // Starts at the largest int16 so that the first minimum replaces it.
        originX = originY = 32767;
        for (const Minutia& m : set.minutiae) {
            originX = std::min(originX, static_cast<int>(std::lround(m.x)));
            originY = std::min(originY, static_cast<int>(std::lround(m.y)));
        }
        originX = std::clamp(originX, -32768, 32767);
        originY = std::clamp(originY, -32768, 32767);
    }
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = kVersion;
    out[3] = static_cast<uint8_t>(set.kind);
    out[4] = static_cast<uint8_t>(count);
    PutI16(&out[8], originX);
    PutI16(&out[10], originY);
    int qualitySum = 0;
    for (int i = 0; i < count; ++i) {
        const Minutia& m = set.minutiae[static_cast<size_t>(i)];
        uint8_t* rec = out.data() + kFeatureHeaderBytes + i * kMinutiaRecordBytes;
        const int x = std::clamp(static_cast<int>(std::lround(m.x)) - originX, 0, kCoordinateLimit);
        const int y = std::clamp(static_cast<int>(std::lround(m.y)) - originY, 0, kCoordinateLimit);
        rec[0] = static_cast<uint8_t>(x & 0xFF);
        // x = 0x123 and y = 0x456 pack as 0x23, 0x61, 0x45.
        rec[1] = static_cast<uint8_t>((x >> 8) | ((y & 0x0F) << 4));
        rec[2] = static_cast<uint8_t>(y >> 4);
        rec[3] = DirectionByte(m.direction);
        rec[4] = WeightByte(m);
        // Each weight counts at most 100, so the mean stays within the header's 0..100.
        qualitySum += std::min<int>(m.weight, 100);
    }
    out[5] = static_cast<uint8_t>(count ? qualitySum / count : 0);
    int used = kFeatureHeaderBytes + count * kMinutiaRecordBytes;
    if (!set.flow.Empty()) {
        out[12] = static_cast<uint8_t>(set.flow.blockSize);
        out[13] = static_cast<uint8_t>(set.flow.columns);
        out[14] = static_cast<uint8_t>(set.flow.rows);
        PutI16(&out[16], set.flow.originX);
        PutI16(&out[18], set.flow.originY);
        for (size_t i = 0; i < set.flow.cells.size(); ++i)
            out[static_cast<size_t>(used) + i / 2] |= static_cast<uint8_t>((set.flow.cells[i] & 0x0F) << (i % 2 ? 4 : 0));
        used += FlowBytes(set.flow);
    }
    return used;
}

std::optional<FeatureSet> DecodeFeatures(std::span<const uint8_t> bytes) {
    // Only the 8 bytes shared by both versions are required before the version is known.
    if (bytes.size() < static_cast<size_t>(kFirstVersionHeaderBytes)) return std::nullopt;
    if (bytes[0] != kMagic0 || bytes[1] != kMagic1) return std::nullopt;
    if (bytes[3] != static_cast<uint8_t>(FeatureKind::Capture) && bytes[3] != static_cast<uint8_t>(FeatureKind::Template))
        return std::nullopt;
    if (bytes[2] == kFirstVersion) return DecodeFirstVersion(bytes);
    if (bytes[2] != kVersion || bytes.size() < static_cast<size_t>(kFeatureHeaderBytes)) return std::nullopt;
    const int count = bytes[4];
    if (count > kMaxMinutiae) return std::nullopt;
    OrientationField flow;
    flow.blockSize = bytes[12];
    flow.columns = bytes[13];
    flow.rows = bytes[14];
    // Block size 0 means no flow, and the column and row bytes are then ignored.
    const bool hasFlow = flow.blockSize > 0;
    if (hasFlow && (flow.columns == 0 || flow.rows == 0)) return std::nullopt;
    const size_t flowCells = hasFlow ? static_cast<size_t>(flow.columns) * static_cast<size_t>(flow.rows) : 0;
    const size_t minutiaEnd = static_cast<size_t>(kFeatureHeaderBytes + count * kMinutiaRecordBytes);
    // Records and packed cells must both lie inside the span before anything is read.
    if (bytes.size() < minutiaEnd + (flowCells + 1) / 2) return std::nullopt;
    FeatureSet set;
    set.kind = static_cast<FeatureKind>(bytes[3]);
    const int originX = GetI16(&bytes[8]), originY = GetI16(&bytes[10]);
    set.minutiae.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* rec = bytes.data() + kFeatureHeaderBytes + i * kMinutiaRecordBytes;
        Minutia m;
        // Adds the 12-bit offset back to the origin stored at bytes 8..11.
        m.x = static_cast<float>(originX + (rec[0] | ((rec[1] & 0x0F) << 8)));
        m.y = static_cast<float>(originY + ((rec[1] >> 4) | (rec[2] << 4)));
        m.direction = static_cast<float>(rec[3]) * kTwoPi / 256.0f;
        ReadWeightByte(rec[4], m);
        set.minutiae.push_back(m);
    }
    if (hasFlow) {
        flow.originX = GetI16(&bytes[16]);
        flow.originY = GetI16(&bytes[18]);
        flow.cells.resize(flowCells);
        for (size_t i = 0; i < flowCells; ++i) flow.cells[i] = static_cast<uint8_t>((bytes[minutiaEnd + i / 2] >> (i % 2 ? 4 : 0)) & 0x0F);
        set.flow = std::move(flow);
    }
    return set;
}

int32_t WriteFeatureBuffer(const FeatureSet& set, uint8_t* out, int32_t* length) {
    // Encodes into a local full-size buffer, so out must hold kFeatureBufferBytes. The whole
    // buffer, zero tail included, is copied.
    std::array<uint8_t, kFeatureBufferBytes> encoded{};
    const int32_t used = EncodeFeatures(set, encoded);
    std::memcpy(out, encoded.data(), encoded.size());
    *length = used;
    return used;
}

std::optional<FeatureSet> ReadFeatureBuffer(const uint8_t* bytes, size_t size) {
    // A null pointer gives nullopt.
    if (bytes == nullptr) return std::nullopt;
    return DecodeFeatures(std::span<const uint8_t>(bytes, size));
}

}  // namespace halvard::fingerprint
