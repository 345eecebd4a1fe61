// Feature sets (minutiae lists) and their 500-byte wire format.
//
// Layout, little-endian:
//   0  'H' 'F'        magic
//   2  version (1)
//   3  kind (1 capture features, 2 enrollment template)
//   4  minutia count N (at most kMaxMinutiae)
//   5  mean quality 0..100
//   6  2 reserved bytes (0)
//   8  N records of 6 bytes: int16 x, int16 y (pixels of the capture frame,
//      from its top-left corner as the module interface header states),
//      uint8 direction (256 steps per turn), uint8 bit 7 = bifurcation,
//      bits 0..6 = quality (captures) or support count (templates).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image_size.h"

namespace halvard::fingerprint {

enum class FeatureKind : uint8_t { Capture = 1, Template = 2 };

struct Minutia {
    float x = 0;         // pixels of the capture frame
    float y = 0;
    float direction = 0; // radians, [0, 2*pi)
    bool bifurcation = false;
    uint8_t weight = 0;  // quality (captures) or support count (templates), 0..127
};

struct FeatureSet {
    FeatureKind kind = FeatureKind::Capture;
    std::vector<Minutia> minutiae;
};

inline constexpr int kFeatureHeaderBytes = 8;
inline constexpr int kMinutiaRecordBytes = 6;
inline constexpr int kMaxMinutiae = (kFeatureBufferBytes - kFeatureHeaderBytes) / kMinutiaRecordBytes;  // 82

// The features of one capture from the minutiae an extractor found: the best
// (highest weight) first, at most kMaxMinutiae, so the buffer limit drops the
// weakest.
FeatureSet MakeCaptureFeatures(std::vector<Minutia> minutiae);

// Encodes at most kMaxMinutiae minutiae (the first ones) into out, which must
// hold kFeatureBufferBytes; returns the number of bytes written.
int EncodeFeatures(const FeatureSet& set, std::span<uint8_t, kFeatureBufferBytes> out);

// Decodes a feature buffer; nullopt when it does not hold a valid set.
std::optional<FeatureSet> DecodeFeatures(std::span<const uint8_t> bytes);

// The same for a module entry point's raw buffers: writes the whole
// kFeatureBufferBytes buffer and sets *length to the bytes used (returned too);
// reads nullopt from a null pointer or an invalid set.
int32_t WriteFeatureBuffer(const FeatureSet& set, uint8_t* out, int32_t* length);
std::optional<FeatureSet> ReadFeatureBuffer(const uint8_t* bytes, size_t size);

// Direction helpers.
float WrapAngle(float a);          // to (-pi, pi]
float NormalizeDirection(float a); // to [0, 2*pi)

}  // namespace halvard::fingerprint
