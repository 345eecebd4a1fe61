#include "feature_set.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <numbers>
#include <utility>

namespace halvard::fingerprint {
namespace {

constexpr uint8_t kMagic0 = 'H';
constexpr uint8_t kMagic1 = 'F';
constexpr uint8_t kVersion = 1;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

void PutI16(uint8_t* p, int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}
int GetI16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

float WrapAngle(float a) {
    a = std::fmod(a, kTwoPi);
    if (a <= -std::numbers::pi_v<float>) a += kTwoPi;
    if (a > std::numbers::pi_v<float>) a -= kTwoPi;
    return a;
}

float NormalizeDirection(float a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a >= kTwoPi ? 0.0f : a;
}

FeatureSet MakeCaptureFeatures(std::vector<Minutia> minutiae) {
    std::stable_sort(minutiae.begin(), minutiae.end(), [](const Minutia& a, const Minutia& b) { return a.weight > b.weight; });
    if (minutiae.size() > static_cast<size_t>(kMaxMinutiae)) minutiae.resize(static_cast<size_t>(kMaxMinutiae));
    return FeatureSet{FeatureKind::Capture, std::move(minutiae)};
}

int EncodeFeatures(const FeatureSet& set, std::span<uint8_t, kFeatureBufferBytes> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    const int count = std::min<int>(static_cast<int>(set.minutiae.size()), kMaxMinutiae);
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = kVersion;
    out[3] = static_cast<uint8_t>(set.kind);
    out[4] = static_cast<uint8_t>(count);
    int qualitySum = 0;
    for (int i = 0; i < count; ++i) {
        const Minutia& m = set.minutiae[static_cast<size_t>(i)];
        uint8_t* rec = out.data() + kFeatureHeaderBytes + i * kMinutiaRecordBytes;
        PutI16(rec, static_cast<int>(std::lround(m.x)));
        PutI16(rec + 2, static_cast<int>(std::lround(m.y)));
        rec[4] = static_cast<uint8_t>(static_cast<int>(std::lround(NormalizeDirection(m.direction) / kTwoPi * 256.0f)) & 0xFF);
        rec[5] = static_cast<uint8_t>((m.bifurcation ? 0x80 : 0) | std::min<int>(m.weight, 127));
        qualitySum += std::min<int>(m.weight, 100);
    }
    out[5] = static_cast<uint8_t>(count ? qualitySum / count : 0);
    return kFeatureHeaderBytes + count * kMinutiaRecordBytes;
}

std::optional<FeatureSet> DecodeFeatures(std::span<const uint8_t> bytes) {
    if (bytes.size() < static_cast<size_t>(kFeatureHeaderBytes)) return std::nullopt;
    if (bytes[0] != kMagic0 || bytes[1] != kMagic1 || bytes[2] != kVersion) return std::nullopt;
    if (bytes[3] != static_cast<uint8_t>(FeatureKind::Capture) && bytes[3] != static_cast<uint8_t>(FeatureKind::Template))
        return std::nullopt;
    const int count = bytes[4];
    if (count > kMaxMinutiae) return std::nullopt;
    if (bytes.size() < static_cast<size_t>(kFeatureHeaderBytes + count * kMinutiaRecordBytes)) return std::nullopt;
    FeatureSet set;
    set.kind = static_cast<FeatureKind>(bytes[3]);
    set.minutiae.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* rec = bytes.data() + kFeatureHeaderBytes + i * kMinutiaRecordBytes;
        Minutia m;
        m.x = static_cast<float>(GetI16(rec));
        m.y = static_cast<float>(GetI16(rec + 2));
        m.direction = static_cast<float>(rec[4]) * kTwoPi / 256.0f;
        m.bifurcation = (rec[5] & 0x80) != 0;
        m.weight = static_cast<uint8_t>(rec[5] & 0x7F);
        set.minutiae.push_back(m);
    }
    return set;
}

int32_t WriteFeatureBuffer(const FeatureSet& set, uint8_t* out, int32_t* length) {
    std::array<uint8_t, kFeatureBufferBytes> encoded{};
    const int32_t used = EncodeFeatures(set, encoded);
    std::memcpy(out, encoded.data(), encoded.size());
    *length = used;
    return used;
}

std::optional<FeatureSet> ReadFeatureBuffer(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) return std::nullopt;
    return DecodeFeatures(std::span<const uint8_t>(bytes, size));
}

}  // namespace halvard::fingerprint
