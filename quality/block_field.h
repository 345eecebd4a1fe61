// The picture cut into square blocks, each judged on its own: does it hold
// ridges, how certain is its ridge orientation, how dark are its ridges and
// how light its valleys. The finger area is the set of ridged blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_view.h"

namespace halvard::quality {

struct Block {
    int pixels = 0;          // pixels of the picture in this block (edge blocks are smaller)
    double mean = 0, stdDev = 0;
    double certainty = 0;    // orientation certainty 1 - λmin/λmax of the gradient structure tensor
                             // (0 where the grey levels spread too little to hold ridges)
    double crossings = 0;    // ridge/valley changes per block line (rows and columns)
    double finestCrossings = 0;  // the same along the busier direction, per block length
    double ridgeSum = 0, valleySum = 0;  // grey levels below / at or above the block mean
    int ridgePixels = 0, valleyPixels = 0;
    bool ridged = false;     // part of the finger area
};

struct BlockField {
    int blockSize = 0;
    int columns = 0, rows = 0;  // blocks across and down
    std::vector<Block> blocks;  // row-major, block row 0 at the picture's top

    const Block& At(int blockColumn, int blockRow) const { return blocks[static_cast<size_t>(blockRow * columns + blockColumn)]; }
    bool Ridged(int blockColumn, int blockRow) const { return At(blockColumn, blockRow).ridged; }
};

inline constexpr int kMaxBlockSize = 32;

// Blocks of about 0.8 mm (16 pixels at 500 dpi): two ridge periods, enough
// for a stable orientation, small enough to follow the finger's outline.
int BlockSizeFor(int dpi);

// `blockSize` is kept within 1..kMaxBlockSize.
BlockField AnalyseBlocks(const PictureView& picture, int blockSize);

}  // namespace halvard::quality
