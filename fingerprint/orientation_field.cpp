/*
 * Computes a print's block orientation field, simplifies it and compares two fields. SumGradients
 * adds up products of central-difference gradients over a window. OrientationOfSums turns those
 * sums into a ridge orientation, or rejects a flat or incoherent window. OrientationCode stores
 * the orientation as codes 1..kOrientationSteps and keeps 0 for blocks without ridges. Coarsened
 * merges blocks by averaging doubled angles, and Trimmed crops a field to its ridged blocks.
 * CompareFlows carries each ridged probe block's centre through a RigidMotion into the reference
 * and averages a precomputed cos(2Δ) table over the blocks that land on ridged cells.
 */
#include "orientation_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvard::fingerprint {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Blocks whose gradients agree less than this on one orientation (noise, a
// scar, a smudge) carry no flow.
constexpr double kLeastCoherence = 0.2;

}  // namespace

uint8_t OrientationCode(float orientation) {
    // fmod keeps the sign of its argument, so a negative orientation is shifted by pi into [0,
    // pi).
    float a = std::fmod(orientation, kPi);
    if (a < 0) a += kPi;
    // Rounding can reach kOrientationSteps for angles just under pi, and the modulo wraps that to
    // step 0. For example, a = 0.99*pi gives 14.85, which rounds to 15, then to 0, then to code 1:
    // the same orientation as 0. The +1 keeps code 0 free to mean no ridges.
    const int step = static_cast<int>(std::lround(a / kPi * kOrientationSteps)) % kOrientationSteps;
    return static_cast<uint8_t>(step + 1);
}

// Code k maps back to (k-1)*pi/kOrientationSteps; for example, code 4 gives 3*pi/15 = pi/5.
float CodeOrientation(uint8_t code) { return static_cast<float>(code - 1) * kPi / kOrientationSteps; }

int OrientationField::RidgedBlocks() const {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](uint8_t c) { return c != 0; }));
}

uint8_t OrientationField::CodeAt(float x, float y) const {
    if (Empty()) return 0;
    const float fx = (x - static_cast<float>(originX)) / static_cast<float>(blockSize);
    const float fy = (y - static_cast<float>(originY)) / static_cast<float>(blockSize);
    // The check runs before the integer casts because a cast truncates toward zero. Without it, fx
    // = -0.5 would land in column 0. The negated form also rejects NaN positions.
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(columns) && fy < static_cast<float>(rows))) return 0;
    return cells[static_cast<size_t>(fy) * static_cast<size_t>(columns) + static_cast<size_t>(fx)];
}

std::optional<float> OrientationField::At(float x, float y) const {
    const uint8_t code = CodeAt(x, y);
    if (code == 0) return std::nullopt;
    return CodeOrientation(code);
}

GradientWindowSums SumGradients(std::span<const uint8_t> pixels, ImageSize size, int x0, int y0, int x1, int y1) {
    GradientWindowSums s;
    // Clamping the window to [1, width-1) × [1, height-1) keeps x±1 and y±stride inside the
    // picture. This assumes pixels holds at least width*height bytes. The window is half-open: x1
    // and y1 are excluded.
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, size.width - 1);
    y1 = std::min(y1, size.height - 1);
    const size_t stride = static_cast<size_t>(size.width);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * stride;
        for (int x = x0; x < x1; ++x) {
            const double gx = (static_cast<int>(row[x + 1]) - static_cast<int>(row[x - 1])) * 0.5;
            const double gy = (static_cast<int>(row[x + stride]) - static_cast<int>(row[static_cast<ptrdiff_t>(x) - static_cast<ptrdiff_t>(stride)])) * 0.5;
            s.gxx += gx * gx;
            s.gyy += gy * gy;
            s.gxy += gx * gy;
        }
    }
    return s;
}

std::optional<float> OrientationOfSums(const GradientWindowSums& s) {
    const double energy = s.gxx + s.gyy;
    if (energy <= 0) return std::nullopt;
    // Coherence runs from 0 for gradients spread evenly over all directions to 1 for parallel
    // ones. A flat window has zero energy and was rejected just above.
    const double coherence = std::sqrt((s.gxx - s.gyy) * (s.gxx - s.gyy) + 4 * s.gxy * s.gxy) / energy;
    if (coherence < kLeastCoherence) return std::nullopt;
    // The gradients run across the ridges: the ridges run at right angles to them.
    return static_cast<float>(0.5 * std::atan2(2 * s.gxy, s.gxx - s.gyy)) + kPi / 2;
}

OrientationField Coarsened(const OrientationField& field, int factor) {
    // A factor of 1 or less returns an unchanged copy.
    if (field.Empty() || factor <= 1) return field;
    OrientationField out;
    out.blockSize = field.blockSize * factor;
    out.originX = field.originX;
    out.originY = field.originY;
    // Ceiling division lets the last block cover the leftover cells. For example, 10 columns with
    // factor 3 give 4 blocks, the last covering one column.
    out.columns = (field.columns + factor - 1) / factor;
    out.rows = (field.rows + factor - 1) / factor;
    out.cells.assign(static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows), 0);
    for (int by = 0; by < out.rows; ++by) {
        for (int bx = 0; bx < out.columns; ++bx) {
            double c = 0, s = 0;
            int ridged = 0, covered = 0;
            for (int y = by * factor; y < std::min(field.rows, (by + 1) * factor); ++y) {
                for (int x = bx * factor; x < std::min(field.columns, (bx + 1) * factor); ++x, ++covered) {
                    const uint8_t code = field.cells[static_cast<size_t>(y * field.columns + x)];
                    if (code == 0) continue;
                    ++ridged;
                    // Doubling the angles makes 0 and pi, which are the same orientation, add up
                    // instead of averaging to pi/2. Halving the atan2 below undoes the doubling.
                    c += std::cos(2.0 * CodeOrientation(code));
                    s += std::sin(2.0 * CodeOrientation(code));
                }
            }
            // A block needs at least half its covered cells ridged. For example, with 9 cells, 4
            // ridged gives 8 < 9 and is skipped, while 5 ridged is kept. A block is also skipped
            // when the doubled vectors cancel exactly. Edge blocks cover fewer cells.
            if (ridged * 2 < covered || (c == 0 && s == 0)) continue;
            out.cells[static_cast<size_t>(by * out.columns + bx)] = OrientationCode(static_cast<float>(0.5 * std::atan2(s, c)));
        }
    }
    return Trimmed(std::move(out));
}

OrientationField Trimmed(OrientationField field) {
    if (field.Empty()) return OrientationField{};
    int x0 = field.columns, y0 = field.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < field.rows; ++y)
        for (int x = 0; x < field.columns; ++x)
            if (field.cells[static_cast<size_t>(y * field.columns + x)] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // When no cell is ridged, x1 stays -1 and the result is the empty field.
    if (x1 < 0) return OrientationField{};
    OrientationField out;
    out.blockSize = field.blockSize;
    // The origin moves by the dropped blocks, so every kept cell keeps its frame position.
    out.originX = field.originX + x0 * field.blockSize;
    out.originY = field.originY + y0 * field.blockSize;
    out.columns = x1 - x0 + 1;
    out.rows = y1 - y0 + 1;
    out.cells.reserve(static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.cells.push_back(field.cells[static_cast<size_t>(y * field.columns + x)]);
    return out;
}

RigidMotion::RigidMotion(float rotation, float fromX, float fromY, float toX, float toY)
    : rotation_(rotation), fromX_(fromX), fromY_(fromY), toX_(toX), toY_(toY), cos_(std::cos(rotation)), sin_(std::sin(rotation)) {}

FlowAgreement CompareFlows(const OrientationField& probe, const OrientationField& reference, const RigidMotion& motion) {
    FlowAgreement out;
    if (probe.Empty() || reference.Empty()) return out;
    // cos(2 * angle between the flows) for each difference of the two codes.
    std::array<double, 2 * kOrientationSteps + 1> agreement{};
    // Probe and reference codes are both in 1..kOrientationSteps, so code - other lies within
    // ±(kOrientationSteps-1), inside the table. Adding the motion's rotation turns the probe
    // orientation into the reference frame. The cosine of the doubled angle counts orientations pi
    // apart as equal. Building the table once saves a cosine per block.
    for (int d = -kOrientationSteps; d <= kOrientationSteps; ++d)
        agreement[static_cast<size_t>(d + kOrientationSteps)] = std::cos(2.0 * (d * kPi / kOrientationSteps + motion.Rotation()));
    const float half = static_cast<float>(probe.blockSize) / 2;
    double sum = 0;
    for (int by = 0; by < probe.rows; ++by) {
        for (int bx = 0; bx < probe.columns; ++bx) {
            const uint8_t code = probe.cells[static_cast<size_t>(by * probe.columns + bx)];
            if (code == 0) continue;
            float x, y;
            // Each block is compared at its centre, moved into the reference frame.
            motion.Apply(static_cast<float>(probe.originX + bx * probe.blockSize) + half, static_cast<float>(probe.originY + by * probe.blockSize) + half, x,
                         y);
            const uint8_t other = reference.CodeAt(x, y);
            if (other == 0) continue;
            sum += agreement[static_cast<size_t>(code - other + kOrientationSteps)];
            ++out.blocks;
        }
    }
    if (out.blocks > 0) out.agreement = sum / out.blocks;
    return out;
}

}  // namespace halvard::fingerprint
