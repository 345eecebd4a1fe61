#include "block_field.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace halvard::quality {

namespace {

// A block holds ridges when its grey levels spread (more than sensor noise),
// its gradients share one orientation (noise has none) and its grey level
// crosses its mean back and forth at a ridge's pace: a smooth shade or the
// edge of a padded image crosses it once at most, the fine streaks of a
// reader's empty background several times faster than ridges (ridge periods
// of 5 pixels and more at 500 dpi cross at most about six times along a block).
constexpr double kMinStdDev = 6.0;
constexpr double kMinCertainty = 0.45;  // noise blocks reach about 0.45 at most
constexpr double kMinCrossings = 1.0;
constexpr double kMaxCrossings = 6.0;

struct Sums {
    int64_t sum = 0, sumSq = 0;
    int64_t gxx = 0, gyy = 0, gxy = 0;
    int pixels = 0, gradients = 0;
};

// Grey level and gradient sums of every block in one pass over the picture.
// Gradients are central differences, inside the picture's one-pixel border.
std::vector<Sums> SumBlocks(const PictureView& picture, int blockSize, int columns, int rows) {
    std::vector<Sums> sums(static_cast<size_t>(columns * rows));
    const int w = picture.width, h = picture.height;
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = picture.Row(r);
        const bool inner = r > 0 && r < h - 1;
        const uint8_t* up = inner ? picture.Row(r - 1) : nullptr;
        const uint8_t* down = inner ? picture.Row(r + 1) : nullptr;
        Sums* line = sums.data() + static_cast<size_t>((r / blockSize) * columns);
        for (int bx = 0; bx < columns; ++bx) {
            const int x0 = bx * blockSize, x1 = std::min(w, x0 + blockSize);
            int32_t s = 0, sq = 0;
            for (int x = x0; x < x1; ++x) {
                const int32_t p = row[x];
                s += p;
                sq += p * p;
            }
            Sums& b = line[bx];
            b.sum += s;
            b.sumSq += sq;
            b.pixels += x1 - x0;
            if (!inner) continue;
            const int g0 = std::max(x0, 1), g1 = std::min(x1, w - 1);
            int32_t xx = 0, yy = 0, xy = 0;
            for (int x = g0; x < g1; ++x) {
                const int32_t gx = int32_t(row[x + 1]) - int32_t(row[x - 1]);
                const int32_t gy = int32_t(down[x]) - int32_t(up[x]);
                xx += gx * gx;
                yy += gy * gy;
                xy += gx * gy;
            }
            b.gxx += xx;
            b.gyy += yy;
            b.gxy += xy;
            b.gradients += std::max(0, g1 - g0);
        }
    }
    return sums;
}

// 1 - λmin/λmax of the block's gradient structure tensor: 1 for one clean
// orientation, near 0 for noise or a flat block.
double OrientationCertainty(const Sums& s) {
    if (s.gradients == 0) return 0;
    const double a = double(s.gxx), b = double(s.gyy), c = double(s.gxy);
    const double trace = a + b;
    if (trace <= 0) return 0;
    const double spread = std::sqrt((a - b) * (a - b) + 4 * c * c);
    const double largest = (trace + spread) / 2, smallest = (trace - spread) / 2;
    return std::clamp(1.0 - smallest / largest, 0.0, 1.0);
}

// Changes between below-mean and above-mean runs along `count` pixels `step`
// apart; a pixel within `band` of the mean keeps the last side (noise).
int MeanCrossings(const uint8_t* first, std::ptrdiff_t step, int count, double mean, double band) {
    int side = 0, changes = 0;
    const uint8_t* p = first;
    for (int i = 0; i < count; ++i, p += step) {
        const double d = double(*p) - mean;
        const int now = d > band ? 1 : d < -band ? -1 : 0;
        if (now != 0 && now != side) {
            if (side != 0) ++changes;
            side = now;
        }
    }
    return changes;
}

// Crossings per line and the ridge/valley grey sums of one block.
void MeasureRidges(const PictureView& picture, int blockSize, int x0, int x1, int y0, int y1, Block& block) {
    const double band = block.stdDev / 2;
    const std::ptrdiff_t down = -static_cast<std::ptrdiff_t>(picture.width);  // one picture row further
    int alongRows = 0, alongColumns = 0;
    for (int r = y0; r < y1; ++r) {
        const uint8_t* row = picture.Row(r);
        alongRows += MeanCrossings(row + x0, 1, x1 - x0, block.mean, band);
        for (int x = x0; x < x1; ++x) {
            if (double(row[x]) < block.mean) {
                block.ridgeSum += row[x];
                ++block.ridgePixels;
            } else {
                block.valleySum += row[x];
                ++block.valleyPixels;
            }
        }
    }
    const uint8_t* top = picture.Row(y0);
    for (int x = x0; x < x1; ++x) alongColumns += MeanCrossings(top + x, down, y1 - y0, block.mean, band);
    const int rows = y1 - y0, columns = x1 - x0;
    block.crossings = double(alongRows + alongColumns) / double(rows + columns);
    // Edge blocks are shorter: scale their lines to a whole block's length.
    block.finestCrossings = std::max(double(alongRows) / rows * blockSize / columns, double(alongColumns) / columns * blockSize / rows);
}

// A ridged block with no ridged neighbour is a speck, not finger.
void DropSpecks(BlockField& field) {
    std::vector<bool> keep(field.blocks.size());
    for (int by = 0; by < field.rows; ++by)
        for (int bx = 0; bx < field.columns; ++bx) {
            bool neighbour = false;
            for (int dy = -1; dy <= 1 && !neighbour; ++dy)
                for (int dx = -1; dx <= 1 && !neighbour; ++dx) {
                    const int nx = bx + dx, ny = by + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < field.columns && ny < field.rows)
                        neighbour = field.Ridged(nx, ny);
                }
            keep[static_cast<size_t>(by * field.columns + bx)] = neighbour;
        }
    for (size_t i = 0; i < field.blocks.size(); ++i) field.blocks[i].ridged = field.blocks[i].ridged && keep[i];
}

}  // namespace

int BlockSizeFor(int dpi) { return std::clamp(static_cast<int>(std::lround(16.0 * dpi / 500.0)), 8, 32); }

BlockField AnalyseBlocks(const PictureView& picture, int blockSize) {
    BlockField field;
    field.blockSize = blockSize;
    if (picture.width <= 0 || picture.height <= 0 || blockSize <= 0) return field;
    field.columns = (picture.width + blockSize - 1) / blockSize;
    field.rows = (picture.height + blockSize - 1) / blockSize;
    const std::vector<Sums> sums = SumBlocks(picture, blockSize, field.columns, field.rows);
    field.blocks.resize(sums.size());
    for (int by = 0; by < field.rows; ++by)
        for (int bx = 0; bx < field.columns; ++bx) {
            const size_t i = static_cast<size_t>(by * field.columns + bx);
            const Sums& s = sums[i];
            Block& b = field.blocks[i];
            b.pixels = s.pixels;
            b.mean = double(s.sum) / s.pixels;
            b.stdDev = std::sqrt(std::max(0.0, double(s.sumSq) / s.pixels - b.mean * b.mean));
            b.certainty = OrientationCertainty(s);
            if (b.stdDev < kMinStdDev || b.certainty < kMinCertainty) continue;
            const int x0 = bx * blockSize, y0 = by * blockSize;
            MeasureRidges(picture, blockSize, x0, std::min(picture.width, x0 + blockSize), y0, std::min(picture.height, y0 + blockSize), b);
            b.ridged = b.crossings >= kMinCrossings && b.finestCrossings <= kMaxCrossings;
        }
    DropSpecks(field);
    return field;
}

}  // namespace halvard::quality
