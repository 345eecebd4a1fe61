#include "stuck_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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
// before. Rows keep a row's segments together, columns a block row's columns,
// so that one pass down the picture fills both in order.
struct LineSegments {
    int lines = 0, segments = 0, blockSize = 0, extent = 0;  // extent: pixels along a line
    size_t lineStride = 0, segmentStride = 0;
    std::vector<uint8_t> lo, hi, steps, repeat;
    std::vector<uint8_t> ridged;  // segment lies in the finger area

    size_t At(int line, int segment) const { return static_cast<size_t>(line) * lineStride + static_cast<size_t>(segment) * segmentStride; }
    int SegmentLength(int segment) const { return std::min(blockSize, extent - segment * blockSize); }
};

LineSegments MakeLines(int lines, int segments, int blockSize, int extent, bool segmentsTogether) {
    LineSegments s;
    s.lines = lines;
    s.segments = segments;
    s.blockSize = blockSize;
    s.extent = extent;
    s.lineStride = segmentsTogether ? static_cast<size_t>(segments) : 1;
    s.segmentStride = segmentsTogether ? 1 : static_cast<size_t>(lines);
    const size_t n = static_cast<size_t>(lines) * static_cast<size_t>(segments);
    s.lo.assign(n, 255);
    s.hi.assign(n, 0);
    s.steps.assign(n, 0);
    s.repeat.assign(n, 0);
    s.ridged.assign(n, 0);
    return s;
}

uint8_t AbsDiff(uint8_t a, uint8_t b) { return a > b ? uint8_t(a - b) : uint8_t(b - a); }

// One row's differences to the pixel before it and to the row above; 255
// where there is none (the first column, the first row).
struct RowDifferences {
    std::vector<uint8_t> left, up;

    explicit RowDifferences(int width) : left(static_cast<size_t>(width)), up(static_cast<size_t>(width)) {}
    void Measure(const uint8_t* row, const uint8_t* above) {
        const auto w = left.size();
        left[0] = 255;
        for (size_t x = 1; x < w; ++x) left[x] = AbsDiff(row[x], row[x - 1]);
        if (above)
            for (size_t x = 0; x < w; ++x) up[x] = AbsDiff(row[x], above[x]);
        else
            std::fill(up.begin(), up.end(), uint8_t{255});
    }
};

// One row's piece [x0, x1). Its spread is needed everywhere (a neighbour's
// judgement reads it); steps and repeats only where the row itself is judged.
void MeasureRowPiece(const uint8_t* row, const RowDifferences& d, int x0, int x1, bool ridged, LineSegments& rows, size_t at) {
    uint8_t lo = 255, hi = 0;
    for (int x = x0; x < x1; ++x) {
        lo = std::min(lo, row[x]);
        hi = std::max(hi, row[x]);
    }
    rows.lo[at] = lo;
    rows.hi[at] = hi;
    rows.ridged[at] = ridged;
    if (!ridged) return;
    uint8_t steps = 0, rep = 0;
    for (int x = std::max(x0, 1); x < x1; ++x) steps = static_cast<uint8_t>(steps + uint8_t(d.left[static_cast<size_t>(x)] > kFlatRange));
    for (int x = x0; x < x1; ++x) rep = std::max(rep, d.up[static_cast<size_t>(x)]);
    rows.steps[at] = steps;
    rows.repeat[at] = rep;
}

// One row's pixels added to the pieces of every column in its block row.
void AddToColumnPieces(const uint8_t* row, const RowDifferences& d, bool firstRow, LineSegments& columns, size_t at) {
    uint8_t* lo = columns.lo.data() + at;
    uint8_t* hi = columns.hi.data() + at;
    uint8_t* steps = columns.steps.data() + at;
    uint8_t* rep = columns.repeat.data() + at;
    const size_t w = d.left.size();
    for (size_t x = 0; x < w; ++x) {
        lo[x] = std::min(lo[x], row[x]);
        hi[x] = std::max(hi[x], row[x]);
        rep[x] = std::max(rep[x], d.left[x]);
    }
    if (!firstRow)
        for (size_t x = 0; x < w; ++x) steps[x] = static_cast<uint8_t>(steps[x] + uint8_t(d.up[x] > kFlatRange));
}

// Both line sets in one pass down the picture.
void MeasureLines(const PictureView& picture, const BlockField& field, LineSegments& rows, LineSegments& columns) {
    const int w = picture.width, b = field.blockSize;
    RowDifferences differences(w);
    for (int r = 0; r < picture.height; ++r) {
        const uint8_t* row = picture.Row(r);
        differences.Measure(row, r > 0 ? picture.Row(r - 1) : nullptr);
        const int by = r / b;
        for (int bx = 0; bx < field.columns; ++bx)
            MeasureRowPiece(row, differences, bx * b, std::min(w, (bx + 1) * b), field.Ridged(bx, by), rows, rows.At(r, bx));
        AddToColumnPieces(row, differences, r == 0, columns, columns.At(0, by));
    }
    for (int by = 0; by < field.rows; ++by)
        for (int x = 0; x < w; ++x) columns.ridged[columns.At(x, by)] = field.Ridged(x / b, by);
}

struct Verdict {
    bool judged = false;  // crosses enough finger area
    bool flat = false, repeats = false;
    bool Suspect() const { return judged && (flat || repeats); }
};

// Flat: one grey level over the line's flat pieces, at least two of them,
// and at most a few crossed pieces.
Verdict Judge(const LineSegments& s, int line) {
    Verdict v;
    int span = 0, lo = 255, hi = 0, rep = 0, flatPieces = 0, crossedPieces = 0;
    bool crossingsOnly = true;
    for (int seg = 0; seg < s.segments; ++seg) {
        const size_t i = s.At(line, seg);
        if (!s.ridged[i]) continue;
        span += s.SegmentLength(seg);
        rep = std::max<int>(rep, s.repeat[i]);
        if (s.hi[i] - s.lo[i] <= kFlatRange) {
            ++flatPieces;
            lo = std::min<int>(lo, s.lo[i]);
            hi = std::max<int>(hi, s.hi[i]);
        } else {
            ++crossedPieces;
            crossingsOnly = crossingsOnly && s.steps[i] <= 2;
        }
    }
    v.judged = span >= kMinSpanBlocks * s.blockSize;
    v.flat = flatPieces >= 2 && crossedPieces <= kMaxCrossedPieces && crossingsOnly && hi - lo <= kFlatRange;
    v.repeats = line > 0 && rep <= kRepeatDiff;
    return v;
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
    for (int line = 0; line < s.lines; ++line) verdicts[static_cast<size_t>(line)] = Judge(s, line);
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
    LineSegments rows = MakeLines(picture.height, field.columns, field.blockSize, picture.width, true);
    LineSegments columns = MakeLines(picture.width, field.rows, field.blockSize, picture.height, false);
    MeasureLines(picture, field, rows, columns);
    found.rows = StuckOf(rows);
    found.columns = StuckOf(columns);
    return found;
}

}  // namespace halvard::quality
