#include "block_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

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

// Changes between dark and light runs along `steps` positions of `lanes`
// lines followed side by side (sides[step * lanes + lane]: -1 dark, +1 light,
// 0 within the noise band, which keeps the side before it).
int CountChanges(const int8_t* sides, int steps, int lanes) {
    std::array<int8_t, kMaxBlockSize> last{};
    int changes = 0;
    for (int step = 0; step < steps; ++step) {
        const int8_t* now = sides + step * lanes;
        for (int lane = 0; lane < lanes; ++lane) {
            changes += int(now[lane] * last[static_cast<size_t>(lane)] < 0);
            last[static_cast<size_t>(lane)] = now[lane] != 0 ? now[lane] : last[static_cast<size_t>(lane)];
        }
    }
    return changes;
}

// Crossings per line and the ridge/valley grey sums of one block. A pixel is
// dark below mean - band, light above mean + band, in the band otherwise.
void MeasureRidges(const PictureView& picture, int blockSize, int x0, int x1, int y0, int y1, Block& block) {
    const double band = block.stdDev * kNoiseBand;
    const int darkBelow = static_cast<int>(std::ceil(block.mean - band));
    const int lightAbove = static_cast<int>(std::floor(block.mean + band));
    const int ridgeBelow = static_cast<int>(std::ceil(block.mean));
    const int columns = x1 - x0, rows = y1 - y0;
    std::array<int8_t, kMaxBlockSize * kMaxBlockSize> byRow{}, byColumn{};  // [row][column], [column][row]
    int ridgeSum = 0, valleySum = 0, ridgePixels = 0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = picture.Row(y0 + r) + x0;
        int8_t* sides = byRow.data() + r * columns;
        for (int x = 0; x < columns; ++x) sides[x] = static_cast<int8_t>(int(row[x] > lightAbove) - int(row[x] < darkBelow));
        for (int x = 0; x < columns; ++x) byColumn[static_cast<size_t>(x * rows + r)] = sides[x];
        for (int x = 0; x < columns; ++x) {
            const bool ridge = row[x] < ridgeBelow;
            ridgePixels += ridge ? 1 : 0;
            ridgeSum += ridge ? row[x] : 0;
            valleySum += ridge ? 0 : row[x];
        }
    }
    const int alongRows = CountChanges(byColumn.data(), columns, rows);
    const int alongColumns = CountChanges(byRow.data(), rows, columns);
    block.ridgeSum = ridgeSum;
    block.valleySum = valleySum;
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
