// Feature sets (minutiae and ridge flow) and their 500-byte wire format.
//
// Version 2, little-endian (what every module writes):
//   0  'H' 'F'        magic
//   2  version (2)
//   3  kind (1 capture features, 2 enrollment template)
//   4  minutia count N
//   5  mean quality 0..100
//   6  2 reserved bytes (0)
//   8  int16 x, int16 y: the origin the minutiae are counted from
//  12  flow block size in pixels (0: no flow), columns, rows, 1 reserved byte
//  16  int16 x, int16 y: frame position of the flow's first block
//  20  N records of 5 bytes: x and y from the origin in 12 bits each (x in
//      byte 0 and the low half of byte 1, y in the high half of byte 1 and
//      byte 2), direction (256 steps per turn), bit 7 = bifurcation and
//      bits 0..6 = quality (captures) or support count (templates)
//      then the flow, columns * rows cells of 4 bits row by row, low half of
//      each byte first: 0 no ridges, 1..15 the ridge orientation in steps of
//      12 degrees.
// Positions are pixels of the capture frame, from its top-left corner as the
// module interface header states.
//
// Version 1 (written before the flow was kept) still reads: 8 header bytes as
// above up to byte 5, then N records of 6 bytes (int16 x, int16 y, direction,
// bifurcation and weight as above), at most 82 minutiae, no flow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image_size.h"
#include "orientation_field.h"

namespace halvard::fingerprint {

enum class FeatureKind : uint8_t { Capture = 1, Template = 2 };

struct Minutia {
    float x = 0;         // pixels of the capture frame
    float y = 0;
    float direction = 0; // radians, [0, 2*pi)
    bool bifurcation = false;
    uint8_t weight = 0;  // quality (captures) or support count (templates), 0..127
    friend bool operator==(const Minutia&, const Minutia&) = default;
};

struct FeatureSet {
    FeatureKind kind = FeatureKind::Capture;
    std::vector<Minutia> minutiae;
    OrientationField flow;  // empty for sets written before flows were kept
};

inline constexpr int kFeatureHeaderBytes = 20;
inline constexpr int kMinutiaRecordBytes = 5;
inline constexpr int kMaxMinutiae = (kFeatureBufferBytes - kFeatureHeaderBytes) / kMinutiaRecordBytes;  // 96
// The flow gives way (coarser blocks, then none) before a set keeps fewer
// minutiae than this.
inline constexpr int kMinutiaeBeforeFlow = 64;

// The features of one capture from the minutiae an extractor found: the best
// (highest weight) first, at most kMaxMinutiae, so the buffer limit drops the
// weakest.
FeatureSet MakeCaptureFeatures(std::vector<Minutia> minutiae, OrientationField flow = {});

// What of a set fits the buffer: its first minutiae and its flow, coarsened
// or left out where both do not fit (the flow never pushes the minutiae below
// kMinutiaeBeforeFlow).
FeatureSet FittedToBuffer(const FeatureSet& set);

// Encodes FittedToBuffer(set) into out, which must hold kFeatureBufferBytes;
// returns the number of bytes written.
int EncodeFeatures(const FeatureSet& set, std::span<uint8_t, kFeatureBufferBytes> out);

// Decodes a feature buffer of either version; nullopt when it does not hold a
// valid set.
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
