#include "stuck_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "byte_vectors.h"

namespace halvard::quality {

namespace {

constexpr int kFlatRange = 2;     // grey levels a stuck line may still spread
constexpr int kRepeatDiff = 0;    // a repeated line is an exact copy (a digital fault)
constexpr int kVaryingRange = 24; // grey levels a line crossing ridges spreads at least
constexpr int kMaxRun = 4;        // adjacent stuck lines before it is a region
constexpr int kMinSpanBlocks = 3; // finger-area blocks a line must cross to be judged
// A dead line crossed by dead lines of the other direction takes their grey
// level where they cross: a flat line may have this many pieces, each with a
// step in and out at most, that are not flat.
constexpr int kMaxCrossedPieces = 2;
// A reader that scales its image up draws every line twice; when more than
// one judged line in this many repeats its neighbour, repeats are its scaling.
constexpr int kScaledUpShare = 8;

// Per line and per segment (the line's piece inside one block): the lowest
// and highest grey level, the steps along the line (neighbouring pixels more
// than a flat line's spread apart) and the largest difference to the line
// before. The lines of one segment lie side by side, as a tile of the
// picture yields them.
struct LineSegments {
    int lines = 0, segments = 0, blockSize = 0, extent = 0;  // extent: pixels along a line
    std::vector<uint8_t> lo, hi, steps, repeat;
    std::vector<uint8_t> ridged;  // segment lies in the finger area

    size_t At(int line, int segment) const { return static_cast<size_t>(segment) * static_cast<size_t>(lines) + static_cast<size_t>(line); }
    int SegmentLength(int segment) const { return std::min(blockSize, extent - segment * blockSize); }
};

LineSegments MakeLines(int lines, int segments, int blockSize, int extent) {
    LineSegments s;
    s.lines = lines;
    s.segments = segments;
    s.blockSize = blockSize;
    s.extent = extent;
    const size_t n = static_cast<size_t>(lines) * static_cast<size_t>(segments);
    s.lo.assign(n, 255);
    s.hi.assign(n, 0);
    s.steps.assign(n, 0);
    s.repeat.assign(n, 0);
    s.ridged.assign(n, 0);
    return s;
}

Bytes AbsDiff(Bytes a, Bytes b) { return (a > b ? a : b) - (a < b ? a : b); }
Bytes Lowest(Bytes a, Bytes b) { return a < b ? a : b; }
Bytes Highest(Bytes a, Bytes b) { return a > b ? a : b; }

// What one piece of up to 16 lines side by side gathers, lane by lane.
struct Pieces {
    Bytes lo = Bytes{} - 1, hi{}, repeat{};
    Signs steps{};  // counted down: a comparison gives -1

    // The next pixel of each line, its difference to the one before it along
    // the line (0 where there is none) and to the line before.
    void Add(Bytes grey, Bytes stepBefore, Bytes toLineBefore) {
        lo = Lowest(lo, grey);
        hi = Highest(hi, grey);
        repeat = Highest(repeat, toLineBefore);
        steps += Signs(stepBefore > kFlatRange);
    }
    void Store(LineSegments& s, int firstLine, int segment, int lines) const {
        const size_t at = s.At(firstLine, segment);
        const Bytes count = Bytes(-steps);
        std::memcpy(&s.lo[at], &lo, size_t(lines));
        std::memcpy(&s.hi[at], &hi, size_t(lines));
        std::memcpy(&s.steps[at], &count, size_t(lines));
        std::memcpy(&s.repeat[at], &repeat, size_t(lines));
    }
};

// Each pixel's left neighbour, lane by lane, for the 16 pixels of `row` from
// `x`: where there is none (the picture's first column) the pixel itself.
Bytes LeftNeighbours(const uint8_t* row, int x, Bytes grey, int count) {
    if (x > 0) return LoadBytes(row + x - 1, count);
    return __builtin_shufflevector(grey, grey, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
}

// Up to 16 rows of a tile from column xs: their grey levels, their
// differences to the row above (255 on the picture's first row) and to the
// pixel on the left (255 in the picture's first column). kWhole: 16 columns.
struct TileRows {
    Tile grey{}, up{}, left{};

    template <bool kWhole> void Load(const uint8_t* const* lines, const uint8_t* const* above, int rows, int xs, int n) {
        const int count = kWhole ? kLanes : n;
        for (int i = 0; i < rows; ++i) {
            grey[size_t(i)] = LoadBytes(lines[i] + xs, count);
            up[size_t(i)] = above[i] != nullptr ? AbsDiff(grey[size_t(i)], LoadBytes(above[i] + xs, count)) : Bytes{} - 1;
            left[size_t(i)] = AbsDiff(grey[size_t(i)], LeftNeighbours(lines[i], xs, grey[size_t(i)], count));
            if (xs == 0) left[size_t(i)][0] = 255;
        }
    }
};

// Both line sets in one pass over the picture, block by block in tiles of
// 16 x 16 pixels. Down a tile each lane follows one column; across it the
// tile is transposed, so that each lane follows one row.
void MeasureLines(const PictureView& picture, const BlockField& field, LineSegments& rows, LineSegments& columns) {
    constexpr int kMaxTiles = (kMaxBlockSize + kLanes - 1) / kLanes;
    const int w = picture.width, h = picture.height, b = field.blockSize;
    for (int by = 0; by < field.rows; ++by) {
        const int y0 = by * b, y1 = std::min(h, y0 + b);
        const int tiles = (y1 - y0 + kLanes - 1) / kLanes;
        std::array<std::array<const uint8_t*, kLanes>, kMaxTiles> lines{}, above{};
        for (int r = y0; r < y1; ++r) {
            lines[size_t((r - y0) / kLanes)][size_t((r - y0) % kLanes)] = picture.Row(r);
            above[size_t((r - y0) / kLanes)][size_t((r - y0) % kLanes)] = r > 0 ? picture.Row(r - 1) : nullptr;
        }
        std::array<Bytes, kMaxTiles> before{};  // per tile: the column left of the current one
        for (int bx = 0; bx < field.columns; ++bx) {
            const int x0 = bx * b, x1 = std::min(w, x0 + b);
            std::array<Pieces, kMaxTiles> across{};
            for (int xs = x0; xs < x1; xs += kLanes) {
                const int n = std::min(kLanes, x1 - xs);
                Pieces down;
                for (int t = 0; t < tiles; ++t) {
                    const int t0 = y0 + t * kLanes, m = std::min(kLanes, y1 - t0);
                    TileRows tile;
                    if (n == kLanes)
                        tile.Load<true>(lines[size_t(t)].data(), above[size_t(t)].data(), m, xs, n);
                    else
                        tile.Load<false>(lines[size_t(t)].data(), above[size_t(t)].data(), m, xs, n);
                    // The picture's first row has no step from a row above.
                    for (int i = 0; i < m; ++i) down.Add(tile.grey[size_t(i)], t0 + i > 0 ? tile.up[size_t(i)] : Bytes{}, tile.left[size_t(i)]);
                    const Tile along = Transpose(tile.grey.data()), upAlong = Transpose(tile.up.data());
                    Bytes& last = before[size_t(t)];
                    if (xs == 0) last = along[0];  // the picture's first column has no step from the left
                    for (int x = 0; x < n; ++x) {
                        const Bytes now = along[size_t(x)];
                        across[size_t(t)].Add(now, AbsDiff(now, last), upAlong[size_t(x)]);
                        last = now;
                    }
                }
                down.Store(columns, xs, by, n);
                std::fill_n(columns.ridged.begin() + static_cast<std::ptrdiff_t>(columns.At(xs, by)), n, uint8_t(field.Ridged(bx, by)));
            }
            for (int t = 0; t < tiles; ++t) {
                const int t0 = y0 + t * kLanes, m = std::min(kLanes, y1 - t0);
                across[size_t(t)].Store(rows, t0, bx, m);
            }
            std::fill_n(rows.ridged.begin() + static_cast<std::ptrdiff_t>(rows.At(y0, bx)), y1 - y0, uint8_t(field.Ridged(bx, by)));
        }
    }
}

struct Verdict {
    bool judged = false;  // crosses enough finger area
    bool flat = false, repeats = false;
    bool Suspect() const { return judged && (flat || repeats); }
};

// Judges up to 16 lines side by side, one per lane. A line is judged when it
// crosses enough finger area. Flat: one grey level over the line's flat
// pieces, at least two of them, and at most a few crossed pieces, each with a
// step in and out at most. Repeats: every piece copies the line before.
void JudgeLines(const LineSegments& s, int first, int count, Verdict* verdicts) {
    using Words = std::uint16_t __attribute__((vector_size(2 * kLanes)));
    constexpr uint8_t kCountsEnough = kMaxCrossedPieces + 1;  // counts stop here: more makes no difference
    const Words enough = Words{} + static_cast<uint16_t>(kMinSpanBlocks * s.blockSize);  // spans stop here
    Words span{};
    Bytes lo = Bytes{} - 1, hi{}, repeat{}, flatPieces{}, crossedPieces{};
    Signs busyCrossing{};
    for (int seg = 0; seg < s.segments; ++seg) {
        const size_t at = s.At(first, seg);
        const Signs ridged = LoadBytes(&s.ridged[at], count) != 0;
        const Bytes pieceLo = LoadBytes(&s.lo[at], count), pieceHi = LoadBytes(&s.hi[at], count);
        const Words longer = span + __builtin_convertvector(Bytes(ridged) & static_cast<uint8_t>(s.SegmentLength(seg)), Words);
        span = longer < enough ? longer : enough;
        repeat = Highest(repeat, LoadBytes(&s.repeat[at], count) & Bytes(ridged));
        const Signs flat = ridged & ((pieceHi - pieceLo) <= kFlatRange);
        const Signs crossed = ridged & ~flat;
        flatPieces = Lowest(flatPieces + (Bytes(flat) & 1), Bytes{} + kCountsEnough);
        crossedPieces = Lowest(crossedPieces + (Bytes(crossed) & 1), Bytes{} + kCountsEnough);
        lo = Lowest(lo, flat ? pieceLo : Bytes{} - 1);
        hi = Highest(hi, flat ? pieceHi : Bytes{});
        busyCrossing |= crossed & (LoadBytes(&s.steps[at], count) > 2);
    }
    for (int i = 0; i < count; ++i) {
        Verdict& v = verdicts[i];
        v.judged = span[i] >= kMinSpanBlocks * s.blockSize;
        v.flat = flatPieces[i] >= 2 && crossedPieces[i] <= kMaxCrossedPieces && busyCrossing[i] == 0 && hi[i] - lo[i] <= kFlatRange;
        v.repeats = first + i > 0 && repeat[i] <= kRepeatDiff;
    }
}

// Whether `other` spreads like a ridged line over the stretch where `line`
// crosses the finger area.
bool VariesAlong(const LineSegments& s, int other, int line) {
    int lo = 255, hi = 0;
    for (int seg = 0; seg < s.segments; ++seg) {
        if (!s.ridged[s.At(line, seg)]) continue;
        lo = std::min<int>(lo, s.lo[s.At(other, seg)]);
        hi = std::max<int>(hi, s.hi[s.At(other, seg)]);
    }
    return hi - lo >= kVaryingRange;
}

std::vector<int> StuckOf(const LineSegments& s) {
    std::vector<Verdict> verdicts(static_cast<size_t>(s.lines));
    for (int first = 0; first < s.lines; first += kLanes) JudgeLines(s, first, std::min(kLanes, s.lines - first), &verdicts[size_t(first)]);
    int judged = 0, repeating = 0;
    for (const Verdict& v : verdicts) {
        judged += v.judged;
        repeating += v.judged && v.repeats && !v.flat;
    }
    if (repeating * kScaledUpShare > judged)
        for (Verdict& v : verdicts) v.repeats = false;
    std::vector<int> stuck;
    for (int first = 0; first < s.lines;) {
        if (!verdicts[static_cast<size_t>(first)].Suspect()) {
            ++first;
            continue;
        }
        int end = first;
        while (end < s.lines && verdicts[static_cast<size_t>(end)].Suspect()) ++end;
        if (end - first <= kMaxRun) {
            const int before = first - 1, after = end;
            for (int line = first; line < end; ++line) {
                const bool variesBefore = before >= 0 && VariesAlong(s, before, line);
                const bool variesAfter = after < s.lines && VariesAlong(s, after, line);
                const Verdict& v = verdicts[static_cast<size_t>(line)];
                const bool atEdge = before < 0 || after >= s.lines;
                // At the frame's edge a flat line looks like the blank rim or
                // padding; only a copy of a ridged line is sure to be stuck.
                const bool stuckHere = atEdge ? (variesBefore || variesAfter) && v.repeats && !v.flat : variesBefore && variesAfter;
                if (stuckHere) stuck.push_back(line);
            }
        }
        first = end;
    }
    return stuck;
}

}  // namespace

StuckLines FindStuckLines(const PictureView& picture, const BlockField& field) {
    StuckLines found;
    if (field.blocks.empty()) return found;
    LineSegments rows = MakeLines(picture.height, field.columns, field.blockSize, picture.width);
    LineSegments columns = MakeLines(picture.width, field.rows, field.blockSize, picture.height);
    MeasureLines(picture, field, rows, columns);
    found.rows = StuckOf(rows);
    found.columns = StuckOf(columns);
    return found;
}

}  // namespace halvard::quality
