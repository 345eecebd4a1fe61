// The ridge flow of a print: one orientation per square block of the frame,
// where the print shows ridges. Minutiae say where a print's ridges end and
// fork; the flow says how they run everywhere else. Two impressions of one
// finger laid on each other agree in flow almost everywhere they overlap,
// while a chance alignment of two fingers' minutiae rarely does, so the
// matcher weighs a minutiae match by how well the flows agree under it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image_size.h"

namespace halvard::fingerprint {

// An orientation is stored in kOrientationSteps steps over half a turn
// (ridges have no direction, only an orientation); 0 marks a block without
// ridges.
inline constexpr int kOrientationSteps = 15;
// The block size captures measure their flow in: a little under two ridge
// periods at 500 dpi.
inline constexpr int kFlowBlock = 16;

struct OrientationField {
    int blockSize = 0;      // pixels of the frame; 0: no field
    int originX = 0;        // frame position of the first block's corner
    int originY = 0;
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> cells;  // rows * columns, row-major: 0 or 1..kOrientationSteps

    bool Empty() const { return blockSize <= 0 || cells.empty(); }
    int RidgedBlocks() const;
    // The orientation (radians in [0, pi)) at a frame position; nullopt off
    // the field or on a block without ridges.
    std::optional<float> At(float x, float y) const;
    // The cell's code at a frame position; 0 off the field.
    uint8_t CodeAt(float x, float y) const;
    friend bool operator==(const OrientationField&, const OrientationField&) = default;
};

// Step code of an orientation in radians (any value; taken modulo pi).
uint8_t OrientationCode(float orientation);
float CodeOrientation(uint8_t code);

// The flow of a grey picture (row-major, ridges dark) in blocks of blockSize
// pixels, each from the gradients of the window twice its size around it;
// `ridged(x, y)` says whether a frame pixel lies on the print. Only the
// bounding box of the ridged blocks is kept. `offsetX/Y` place the picture's
// pixel (0, 0) in the frame.
template <typename Ridged>
OrientationField FieldOfPicture(std::span<const uint8_t> pixels, ImageSize size, int blockSize, int offsetX, int offsetY, Ridged&& ridged);

// The same field with blocks `factor` times as large: each new block takes the
// mean of the doubled angles of the ridged blocks it covers (ridged when at
// least half of them are).
OrientationField Coarsened(const OrientationField& field, int factor);

// Drops the empty rows and columns around the ridged blocks.
OrientationField Trimmed(OrientationField field);

// A rigid motion of the frame: p' = R(rotation) * (p - from) + to.
class RigidMotion {
public:
    RigidMotion() = default;
    RigidMotion(float rotation, float fromX, float fromY, float toX, float toY);
    float Rotation() const { return rotation_; }
    float FromX() const { return fromX_; }
    float FromY() const { return fromY_; }
    float ToX() const { return toX_; }
    float ToY() const { return toY_; }
    void Apply(float x, float y, float& ox, float& oy) const {
        const float dx = x - fromX_, dy = y - fromY_;
        ox = cos_ * dx - sin_ * dy + toX_;
        oy = sin_ * dx + cos_ * dy + toY_;
    }
    RigidMotion Inverse() const { return RigidMotion(-rotation_, toX_, toY_, fromX_, fromY_); }

private:
    float rotation_ = 0;
    float fromX_ = 0, fromY_ = 0;
    float toX_ = 0, toY_ = 0;
    float cos_ = 1, sin_ = 0;
};

// How the two flows agree where both show ridges once `probe` is moved onto
// `reference` by `motion`: the mean of cos(2 * angle between them) over the
// probe's ridged blocks that land on the reference's ridged blocks (1 for
// identical flows, about 0 for unrelated ones), and how many blocks that is.
struct FlowAgreement {
    double agreement = 0;
    int blocks = 0;
};
FlowAgreement CompareFlows(const OrientationField& probe, const OrientationField& reference, const RigidMotion& motion);

// Implementation of the template above.
struct GradientWindowSums {
    double gxx = 0, gyy = 0, gxy = 0;
};
GradientWindowSums SumGradients(std::span<const uint8_t> pixels, ImageSize size, int x0, int y0, int x1, int y1);
std::optional<float> OrientationOfSums(const GradientWindowSums& sums);

template <typename Ridged>
OrientationField FieldOfPicture(std::span<const uint8_t> pixels, ImageSize size, int blockSize, int offsetX, int offsetY, Ridged&& ridged) {
    OrientationField field;
    if (blockSize <= 0 || !size.Valid() || pixels.size() < size.Pixels()) return field;
    field.blockSize = blockSize;
    field.originX = offsetX;
    field.originY = offsetY;
    field.columns = size.width / blockSize;
    field.rows = size.height / blockSize;
    field.cells.assign(static_cast<size_t>(field.columns) * static_cast<size_t>(field.rows), 0);
    for (int by = 0; by < field.rows; ++by) {
        for (int bx = 0; bx < field.columns; ++bx) {
            const int cx = bx * blockSize + blockSize / 2, cy = by * blockSize + blockSize / 2;
            if (!ridged(cx + offsetX, cy + offsetY)) continue;
            const auto sums = SumGradients(pixels, size, cx - blockSize, cy - blockSize, cx + blockSize, cy + blockSize);
            if (const auto orientation = OrientationOfSums(sums))
                field.cells[static_cast<size_t>(by * field.columns + bx)] = OrientationCode(*orientation);
        }
    }
    return Trimmed(std::move(field));
}

}  // namespace halvard::fingerprint
