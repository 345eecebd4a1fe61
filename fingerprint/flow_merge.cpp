/*
 * Extends a base orientation field with blocks from another field moved by a rigid motion.
 * GrownFlow first widens the base grid in base-sized blocks to cover the moved corners of the
 * addition. It then fills each block centre from the base where it has an orientation, and
 * otherwise from the addition. The addition is read through the inverse motion, with the motion's
 * rotation added. Trimmed finishes the result.
 */
#include "flow_merge.h"

#include <algorithm>
#include <cmath>

namespace halvard::fingerprint {

OrientationField GrownFlow(const OrientationField& base, const OrientationField& addition, const RigidMotion& motion) {
    if (addition.Empty()) return base;
    if (base.Empty()) return OrientationField{};  // no grid to grow: a flow of the base's frame only
    // The addition's corners where the motion lays them: the grid grows to hold them.
    float minX = static_cast<float>(base.originX), minY = static_cast<float>(base.originY);
    float maxX = minX + static_cast<float>(base.columns * base.blockSize), maxY = minY + static_cast<float>(base.rows * base.blockSize);
    // A rigid motion maps a rectangle's corners to the corners of its image, so these four points
    // bound the whole moved addition.
    for (const int cx : {0, 1})
        for (const int cy : {0, 1}) {
            float x, y;
            motion.Apply(static_cast<float>(addition.originX + cx * addition.columns * addition.blockSize),
                         static_cast<float>(addition.originY + cy * addition.rows * addition.blockSize), x, y);
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    const int size = base.blockSize;
    // Whole blocks needed left of the base origin. Example: origin 0, size 8 and minX -13 give
    // ceil(13/8) = 2 blocks, so the new origin is -16. The count is negative when the addition
    // lies right of the origin, and max(0, …) then keeps the origin.
    const int extraLeft = static_cast<int>(std::ceil((static_cast<float>(base.originX) - minX) / static_cast<float>(size)));
    const int extraTop = static_cast<int>(std::ceil((static_cast<float>(base.originY) - minY) / static_cast<float>(size)));
    OrientationField out;
    out.blockSize = size;
    out.originX = base.originX - std::max(0, extraLeft) * size;
    out.originY = base.originY - std::max(0, extraTop) * size;
    // Columns and rows are capped at 255; anything beyond that on the right or bottom is not
    // included.
    out.columns = std::min(255, static_cast<int>(std::ceil((maxX - static_cast<float>(out.originX)) / static_cast<float>(size))));
    out.rows = std::min(255, static_cast<int>(std::ceil((maxY - static_cast<float>(out.originY)) / static_cast<float>(size))));
    out.cells.assign(static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows), 0);
    const RigidMotion back = motion.Inverse();
    for (int by = 0; by < out.rows; ++by) {
        for (int bx = 0; bx < out.columns; ++bx) {
            const float x = static_cast<float>(out.originX + bx * size) + static_cast<float>(size) / 2;
            const float y = static_cast<float>(out.originY + by * size) + static_cast<float>(size) / 2;
            uint8_t& cell = out.cells[static_cast<size_t>(by * out.columns + bx)];
            // The base wins wherever it has an orientation; the addition only fills the remaining
            // blocks.
            if (const auto own = base.At(x, y)) {
                cell = OrientationCode(*own);
                continue;
            }
            float ax, ay;
            back.Apply(x, y, ax, ay);
            // The addition's orientation is in its own frame, so it is turned by the motion's
            // rotation into the base frame.
            if (const auto other = addition.At(ax, ay)) cell = OrientationCode(*other + motion.Rotation());
        }
    }
    return Trimmed(std::move(out));
}

}  // namespace halvard::fingerprint
