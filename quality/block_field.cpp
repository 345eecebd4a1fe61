#include "block_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "byte_vectors.h"

namespace halvard::quality {

namespace {

// A block holds ridges when its grey levels spread (more than sensor noise),
// its gradients share one orientation (noise has none) and its grey level
// crosses its mean back and forth at a ridge's pace. Per block line, on
// average over rows and columns, ridges with periods up to about 20 pixels
// (at 500 dpi) cross at least 0.75 times, while a smooth shade or the edge of
// a padded image crosses at most once along one direction only (0.5). Along
// the busier direction, ridge periods of 5 pixels and more cross at most
// about six times, the fine streaks of some readers' empty background more.
constexpr double kMinStdDev = 6.0;
constexpr double kMinCertainty = 0.45;  // blocks of pure noise reach about 0.45 at most
constexpr double kMinCrossings = 0.75;
constexpr double kMaxCrossings = 6.0;
// Grey levels within this share of the block's standard deviation around its
// mean are noise: they keep the side (dark or light) of the pixel before.
constexpr double kNoiseBand = 0.25;

// Grey level sums of every block, and from them its mean and spread. Per
// block row, each picture row is added into per-column sums by a whole-row
// loop the compiler vectorises; a block's sums are its columns' sums.
void SumGreyLevels(const PictureView& picture, BlockField& field) {
    const int w = picture.width, h = picture.height, size = field.blockSize;
    std::vector<int32_t> sum(static_cast<size_t>(w)), sumSq(static_cast<size_t>(w));
    for (int by = 0; by < field.rows; ++by) {
        const int y0 = by * size, y1 = std::min(h, y0 + size);
        std::fill(sum.begin(), sum.end(), 0);
        std::fill(sumSq.begin(), sumSq.end(), 0);
        for (int r = y0; r < y1; ++r) {
            const uint8_t* row = picture.Row(r);
            for (int x = 0; x < w; ++x) {
                const int32_t p = row[x];
                sum[size_t(x)] += p;
                sumSq[size_t(x)] += p * p;
            }
        }
        for (int bx = 0; bx < field.columns; ++bx) {
            const int x0 = bx * size, x1 = std::min(w, x0 + size);
            int64_t s = 0, sq = 0;
            for (int x = x0; x < x1; ++x) {
                s += sum[size_t(x)];
                sq += sumSq[size_t(x)];
            }
            Block& b = field.blocks[size_t(by * field.columns + bx)];
            b.pixels = (x1 - x0) * (y1 - y0);
            b.mean = double(s) / b.pixels;
            b.stdDev = std::sqrt(std::max(0.0, double(sq) / b.pixels - b.mean * b.mean));
        }
    }
}

// Gradient structure tensor sums over [g0, g1) x [r0, r1), 16 columns at a
// time. Gradients are central differences: the caller keeps the stretch
// inside the picture's one-pixel border.
struct Tensor {
    int32_t xx = 0, yy = 0, xy = 0;  // at most 32 x 32 squares of 255
};
Tensor SumGradients(const PictureView& picture, int g0, int g1, int r0, int r1) {
    Ints xx{}, yy{}, xy{};
    for (int xs = g0; xs < g1; xs += kLanes) {
        const int n = std::min(kLanes, g1 - xs);  // lanes beyond hold 0 on both sides: no gradient
        for (int r = r0; r < r1; ++r) {
            const uint8_t* row = picture.Row(r) + xs;
            const Bytes left = LoadBytes(row - 1, n), right = LoadBytes(row + 1, n);
            const Bytes up = LoadBytes(picture.Row(r - 1) + xs, n), down = LoadBytes(picture.Row(r + 1) + xs, n);
            const Shorts gxLow = LowHalf(right) - LowHalf(left), gyLow = LowHalf(down) - LowHalf(up);
            const Shorts gxHigh = HighHalf(right) - HighHalf(left), gyHigh = HighHalf(down) - HighHalf(up);
            xx += MultiplyAddPairs(gxLow, gxLow) + MultiplyAddPairs(gxHigh, gxHigh);
            yy += MultiplyAddPairs(gyLow, gyLow) + MultiplyAddPairs(gyHigh, gyHigh);
            xy += MultiplyAddPairs(gxLow, gyLow) + MultiplyAddPairs(gxHigh, gyHigh);
        }
    }
    Tensor t;
    for (int i = 0; i < 4; ++i) {
        t.xx += xx[i];
        t.yy += yy[i];
        t.xy += xy[i];
    }
    return t;
}

// 1 - λmin/λmax of the gradient structure tensor over [x0, x1) x [y0, y1),
// inside the picture's one-pixel border: 1 for one clean orientation, near 0
// for noise or a flat block.
double OrientationCertainty(const PictureView& picture, int x0, int x1, int y0, int y1) {
    const int g0 = std::max(x0, 1), g1 = std::min(x1, picture.width - 1);
    const int r0 = std::max(y0, 1), r1 = std::min(y1, picture.height - 1);
    if (g1 <= g0 || r1 <= r0) return 0;
    const Tensor t = SumGradients(picture, g0, g1, r0, r1);
    const double a = double(t.xx), b = double(t.yy), c = double(t.xy);
    const double trace = a + b;
    if (trace <= 0) return 0;
    const double spread = std::sqrt((a - b) * (a - b) + 4 * c * c);
    const double largest = (trace + spread) / 2, smallest = (trace - spread) / 2;
    return std::clamp(1.0 - smallest / largest, 0.0, 1.0);
}

// Changes between dark (-1) and light (+1) runs along lines followed side by
// side, one line per lane; a side of 0 (within the noise band) keeps the side
// before it.
struct RunChanges {
    Signs last{};
    Signs changes{};  // per lane, counted down: a comparison gives -1

    void Step(Signs now) {
        const Signs nonzero = now != 0;
        changes += nonzero & (now == -last);
        last = nonzero ? now : last;
    }
    int Total() const { return -SumLanes(changes); }
};

// Lanes whose grey level lies below `level` (any int), and above it.
Signs Below(Bytes grey, int level) {
    if (level <= 0) return Signs{};
    if (level > 255) return ~Signs{};
    return grey < static_cast<std::uint8_t>(level);
}
Signs Above(Bytes grey, int level) {
    if (level < 0) return ~Signs{};
    if (level >= 255) return Signs{};
    return grey > static_cast<std::uint8_t>(level);
}

// Crossings per line and the ridge/valley grey sums of one block. A pixel is
// dark below mean - band, light above mean + band, in the band otherwise.
// The block is worked in strips of 16 columns: along its columns lane by
// lane, along its rows on the transposed 16 x 16 tiles.
void MeasureRidges(const PictureView& picture, int blockSize, int x0, int x1, int y0, int y1, Block& block) {
    static_assert(kMaxBlockSize <= 2 * kLanes, "a block is at most two strips wide and two tiles high");
    const double band = block.stdDev * kNoiseBand;
    const int darkBelow = static_cast<int>(std::ceil(block.mean - band));
    const int lightAbove = static_cast<int>(std::floor(block.mean + band));
    const int ridgeBelow = static_cast<int>(std::ceil(block.mean));
    const int columns = x1 - x0, rows = y1 - y0;
    const int strips = (columns + kLanes - 1) / kLanes, rowTiles = (rows + kLanes - 1) / kLanes;
    std::array<std::array<Signs, kMaxBlockSize>, 2> sides;  // [strip][row]
    std::array<RunChanges, 2> down{};
    Shorts greySum{}, ridgeGreySum{};  // per lane at most 2 x 32 x 4 x 255
    Signs ridgeCount{};
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = picture.Row(y0 + r) + x0;
        for (int s = 0; s < strips; ++s) {
            const int lanes = std::min(kLanes, columns - s * kLanes);
            const Bytes grey = LoadBytes(row + s * kLanes, lanes);  // zeros beyond the block
            const Signs inside = FirstLanes(lanes);
            const Signs side = (Below(grey, darkBelow) - Above(grey, lightAbove)) & inside;
            sides[size_t(s)][size_t(r)] = side;
            down[size_t(s)].Step(side);
            const Signs ridge = Below(grey, ridgeBelow) & inside;
            ridgeCount += ridge;
            const Bytes ridgeGrey = grey & Bytes(ridge);
            greySum += LowHalf(grey) + HighHalf(grey);
            ridgeGreySum += LowHalf(ridgeGrey) + HighHalf(ridgeGrey);
        }
    }
    int alongColumns = 0, alongRows = 0;
    for (int s = 0; s < strips; ++s) {
        alongColumns += down[size_t(s)].Total();
        for (int r = rows; r < rowTiles * kLanes; ++r) sides[size_t(s)][size_t(r)] = Signs{};
    }
    for (int t = 0; t < rowTiles; ++t) {
        RunChanges across;
        for (int s = 0; s < strips; ++s) {
            const auto byColumn = Transpose(sides[size_t(s)].data() + t * kLanes);
            const int steps = std::min(kLanes, columns - s * kLanes);
            for (int x = 0; x < steps; ++x) across.Step(byColumn[size_t(x)]);
        }
        alongRows += across.Total();
    }
    int ridgePixels = -SumLanes(ridgeCount), ridgeSum = 0, greyTotal = 0;
    for (int i = 0; i < kLanes / 2; ++i) {
        ridgeSum += ridgeGreySum[i];
        greyTotal += greySum[i];
    }
    block.ridgeSum = ridgeSum;
    block.valleySum = greyTotal - ridgeSum;
    block.ridgePixels = ridgePixels;
    block.valleyPixels = rows * columns - ridgePixels;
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

int BlockSizeFor(int dpi) { return std::clamp(static_cast<int>(std::lround(16.0 * dpi / 500.0)), 8, kMaxBlockSize); }

BlockField AnalyseBlocks(const PictureView& picture, int blockSize) {
    BlockField field;
    blockSize = std::clamp(blockSize, 1, kMaxBlockSize);
    field.blockSize = blockSize;
    if (picture.width <= 0 || picture.height <= 0) return field;
    field.columns = (picture.width + blockSize - 1) / blockSize;
    field.rows = (picture.height + blockSize - 1) / blockSize;
    field.blocks.resize(static_cast<size_t>(field.columns * field.rows));
    SumGreyLevels(picture, field);
    for (int by = 0; by < field.rows; ++by)
        for (int bx = 0; bx < field.columns; ++bx) {
            Block& b = field.blocks[static_cast<size_t>(by * field.columns + bx)];
            // A block too flat to hold ridges needs no orientation.
            if (b.stdDev < kMinStdDev) continue;
            const int x0 = bx * blockSize, x1 = std::min(picture.width, x0 + blockSize);
            const int y0 = by * blockSize, y1 = std::min(picture.height, y0 + blockSize);
            b.certainty = OrientationCertainty(picture, x0, x1, y0, y1);
            if (b.certainty < kMinCertainty) continue;
            MeasureRidges(picture, blockSize, x0, x1, y0, y1, b);
            b.ridged = b.crossings >= kMinCrossings && b.finestCrossings <= kMaxCrossings;
        }
    DropSpecks(field);
    return field;
}

}  // namespace halvard::quality
